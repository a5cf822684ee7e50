/*
 * Makes review histories by letting a learner with a modelled memory answer the cards a Schedule
 * finds due, day by day. A card's number is its index in the history, in the learner's memories
 * and in the schedule's due days alike, so cards are begun in order from 0. The learner and the
 * schedule draw from separate Random objects, so the seeds settle the whole run. The last
 * functions turn a history into grade history lines, or into plain text and back.
 */
#include "simulated_learner.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

#include "formats/grade_history.h"

namespace vk::test {

using review::fsrs::CardMemory;
using review::fsrs::CardReviews;
using review::fsrs::Model;
using review::fsrs::Rating;

std::uint64_t Random::next() {
    // The state just steps by an odd constant, wrapping at 2^64, and so visits every 64-bit value
    // before it repeats; the lines below scramble a copy of it.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Random::uniform() {
    // Dropping 11 bits leaves 53, which a double holds exactly; the largest result is 1 - 2^-53,
    // so 1 itself never comes out.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Random::normal() {
    // Box-Muller, on (0, 1] so that the logarithm is finite.
    const double u = 1.0 - uniform();
    const double v = uniform();
    // The sine partner is not used, so a call takes exactly two draws and leaves nothing over for
    // the next.
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

SimulatedLearner::SimulatedLearner(const review::fsrs::Parameters& truth, std::uint64_t seed,
                                   double firstRecall)
    : truth_(truth), random_(seed), firstRecall_(firstRecall) {}

Rating SimulatedLearner::answer(std::size_t card, std::int64_t day) {
    if (card >= memories_.size()) memories_.resize(card + 1);
    CardMemory& memory = memories_[card];
    // The chance must be taken before memory.review below, which moves the memory on with this
    // answer.
    const double chance = memory.reviewed() ? memory.recallOn(truth_, day) : firstRecall_;
    // uniform stays below 1, so a chance of 1 always gives Good and a chance of 0 always Again.
    const Rating rating = random_.uniform() < chance ? Rating::Good : Rating::Again;
    memory.review(truth_, day, rating);
    return rating;
}

double SimulatedLearner::recall(std::size_t card, std::int64_t day) const {
    // Neither grows the memories nor draws a number, so measuring recall leaves the history
    // unchanged.
    if (card >= memories_.size()) return 0;
    return memories_[card].recallOn(truth_, day);
}

SimulationResult simulate(SimulatedLearner& learner, const SimulationOptions& options,
                          Schedule& schedule) {
    // A missed card is asked again the same day until recalled; the learner's recall on the
    // day of a review is 1, so this ends at once, but never loops for ever.
    constexpr int kMostRelearning = 10;
    SimulationResult result;
    std::size_t answers = 0;
    double recallSum = 0;
    double recallCount = 0;
    const auto ask = [&](std::size_t card, std::int64_t day) {
        // This reference holds throughout the call because history grows before ask, not during
        // it.
        CardReviews& answered = result.history[card];
        const bool first = answered.empty();
        Rating rating = learner.answer(card, day);
        answered.push_back({day, rating});
        ++answers;
        // A card's first answer counts in neither reviews nor recalled. On a later day, Again,
        // Again, Good adds 1 to reviews, 0 to recalled and 2 to relearning.
        if (!first) {
            ++result.reviews;
            if (rating != Rating::Again) ++result.recalled;
        }
        for (int i = 0;
             i < kMostRelearning && rating == Rating::Again && answers < options.maxAnswers; ++i) {
            rating = learner.answer(card, day);
            answered.push_back({day, rating});
            ++answers;
            ++result.relearning;
        }
        // Told once, after the relearning, so the next due day rests on all of the day's answers.
        schedule.answered(card, day, answered);
    };
    for (std::int64_t day = 0; day < options.days && answers < options.maxAnswers; ++day) {
        schedule.startDay(day, result.history);
        // Fixed before new cards are added, so a card begun today is neither measured nor asked a
        // second time in the due loop.
        const std::size_t begun = result.history.size();
        // Measured before the day's answers, which would otherwise lift the recall. Cards at 0.9
        // and 0.7 add 1.6 here and 2 to the count.
        for (std::size_t c = 0; c < begun; ++c) recallSum += learner.recall(c, day);
        recallCount += static_cast<double>(begun);
        for (std::size_t c = 0; c < begun && answers < options.maxAnswers; ++c)
            if (schedule.dueDay(c) <= day) ask(c, day);
        for (std::size_t n = 0; n < options.newPerDay && result.history.size() < options.cards &&
                                answers < options.maxAnswers;
             ++n) {
            result.history.emplace_back();
            ask(result.history.size() - 1, day);
        }
        result.lastDay = day;
    }
    // A run of a single day has no cards begun beforehand, so the count is 0 and the mean is given
    // as 0.
    result.meanRecall = recallCount > 0 ? recallSum / recallCount : 0;
    return result;
}

namespace {

// FSRS's defaults, each review taken a little early or late.
class SpreadFsrs : public Schedule {
  public:
    SpreadFsrs(std::uint64_t seed, double retention) : spread_(seed), retention_(retention) {}

    void answered(std::size_t card, std::int64_t day, const CardReviews& answers) override {
        if (card >= due_.size()) due_.resize(card + 1);
        // Replays all the card's answers with the default model, not the learner's, so the
        // schedule does not know the true memory.
        const CardMemory memory = replay(model_, answers);
        const double days = static_cast<double>(memory.intervalDays(model_, retention_)) *
                            std::exp(0.4 * spread_.normal());
        // The factor has median 1: one deviation up is e^0.4, about 1.49, so 10 days become 15,
        // and one down about 0.67, so 7. The minimum of 1 keeps a card from falling due on the day
        // it was answered.
        due_[card] = day + std::max<std::int64_t>(1, std::llround(days));
    }
    // Needs an earlier answered call for the card; simulate makes one as it begins each card.
    std::int64_t dueDay(std::size_t card) const override { return due_[card]; }

  private:
    Model model_;
    Random spread_;
    double retention_;
    std::vector<std::int64_t> due_;
};

}  // namespace

std::vector<CardReviews> fsrsHistory(std::size_t answers, std::uint64_t seed, double retention) {
    SimulatedLearner learner(kLearnerParameters, seed);
    // Another seed than the learner's, so that the spread does not repeat the numbers that decide
    // the answers.
    SpreadFsrs schedule(seed ^ 0x5eedULL, retention);
    SimulationOptions options;
    // Each card takes at least one answer, so this many cards cannot run out early; with the days
    // unbounded too, maxAnswers ends the run.
    options.cards = answers;
    options.days = std::numeric_limits<std::int64_t>::max();
    options.maxAnswers = answers;
    return simulate(learner, options, schedule).history;
}

std::string gradeHistoryText(const std::vector<CardReviews>& history, std::int64_t firstDay) {
    struct Answer {
        std::int64_t day;
        std::size_t card, index;
        Rating rating;
    };
    std::vector<Answer> answers;
    for (std::size_t c = 0; c < history.size(); ++c)
        for (std::size_t i = 0; i < history[c].size(); ++i)
            answers.push_back({history[c][i].day, c, i, history[c][i].rating});
    // The index keeps a card's answers of one day in the order given; as no two entries tie,
    // std::sort gives one fixed order.
    std::sort(answers.begin(), answers.end(), [](const Answer& a, const Answer& b) {
        return std::tie(a.day, a.card, a.index) < std::tie(b.day, b.card, b.index);
    });
    std::string text = std::string(kHistoryHeader) + "\n";
    for (std::size_t k = 0; k < answers.size(); ++k) {
        const Answer& a = answers[k];
        // The time set below stays within its UTC day: 28800 seconds for 08:00 plus at most 39999
        // is 68799, under 86400.
        GradeEvent e;
        // From 08:00 a second apart, in the order of the day's answers.
        e.time = static_cast<std::time_t>((firstDay + a.day) * 86400 + 8 * 3600) +
                 static_cast<std::time_t>(k % 40000);
        e.pack = "/p/LEARNER.PAK";
        e.card = static_cast<std::int64_t>(a.card) + 1;
        e.fingerprint = 1000 + a.card;
        e.reference = "CARD " + std::to_string(a.card + 1);
        // Answers on days 0, 0 and 3 become Drill, Relearn and Drill.
        const bool later = a.index > 0 && history[a.card][a.index - 1].day == a.day;
        e.kind = later ? GradeKind::Relearn : GradeKind::Drill;
        // Every rating but Again becomes Correct, so finer ratings are not kept.
        e.grade = a.rating == Rating::Again ? Grade::Missed : Grade::Correct;
        text += historyLine(e);
    }
    return text;
}

void writeHistory(std::ostream& out, const std::vector<CardReviews>& history) {
    for (const CardReviews& card : history) {
        for (std::size_t i = 0; i < card.size(); ++i)
            out << (i ? " " : "") << card[i].day << ':' << static_cast<int>(card[i].rating);
        out << '\n';
    }
}

std::vector<CardReviews> readHistory(std::istream& in) {
    std::vector<CardReviews> history;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines make no card, so a card without answers would be lost on reading back and
        // later ones would move up; simulate leaves no such card.
        if (line.empty()) continue;
        CardReviews& card = history.emplace_back();
        std::istringstream pairs(line);
        std::int64_t day = 0;
        char colon = 0;
        int rating = 0;
        while (pairs >> day >> colon >> rating) card.push_back({day, static_cast<Rating>(rating)});
    }
    return history;
}

}  // namespace vk::test
