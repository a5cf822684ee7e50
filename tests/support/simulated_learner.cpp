#include "simulated_learner.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <numbers>
#include <ostream>
#include <queue>
#include <sstream>
#include <string>
#include <utility>

namespace vk::test {

using review::fsrs::CardMemory;
using review::fsrs::CardReviews;
using review::fsrs::Model;
using review::fsrs::Rating;

std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Random::uniform() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Random::normal() {
    // Box-Muller, on (0, 1] so that the logarithm is finite.
    const double u = 1.0 - uniform();
    const double v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

SimulatedLearner::SimulatedLearner(const review::fsrs::Parameters& truth, std::uint64_t seed,
                                   double firstRecall)
    : truth_(truth), random_(seed), firstRecall_(firstRecall) {}

Rating SimulatedLearner::answer(std::size_t card, std::int64_t day) {
    if (card >= memories_.size()) memories_.resize(card + 1);
    CardMemory& memory = memories_[card];
    const double chance = memory.reviewed() ? memory.recallOn(truth_, day) : firstRecall_;
    const Rating rating = random_.uniform() < chance ? Rating::Good : Rating::Again;
    memory.review(truth_, day, rating);
    return rating;
}

double SimulatedLearner::recall(std::size_t card, std::int64_t day) const {
    if (card >= memories_.size()) return 0;
    return memories_[card].recallOn(truth_, day);
}

SimulationResult simulate(SimulatedLearner& learner, const SimulationOptions& options,
                          const NextDay& nextDay, const DayStart& dayStart) {
    // A missed card is asked again the same day until recalled; the learner's recall on the
    // day of a review is 1, so this ends at once, but never loops for ever.
    constexpr int kMostRelearning = 10;
    SimulationResult result;
    result.history.resize(options.cards);
    using Due = std::pair<std::int64_t, std::size_t>;  // day, card
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
    std::size_t begun = 0;
    std::size_t answers = 0;
    double recallSum = 0;
    double recallCount = 0;
    std::vector<std::size_t> today;
    for (std::int64_t day = 0; day < options.days && answers < options.maxReviews; ++day) {
        if (dayStart) dayStart(day, result);
        for (std::size_t c = 0; c < begun; ++c) recallSum += learner.recall(c, day);
        recallCount += static_cast<double>(begun);
        today.clear();
        while (!due.empty() && due.top().first <= day) {
            today.push_back(due.top().second);
            due.pop();
        }
        for (std::size_t n = 0; n < options.newPerDay && begun < options.cards; ++n)
            today.push_back(begun++);
        for (std::size_t card : today) {
            if (answers >= options.maxReviews) break;
            CardReviews& answered = result.history[card];
            Rating rating = learner.answer(card, day);
            answered.push_back({day, rating});
            ++answers;
            ++result.scheduled;
            if (rating != Rating::Again) ++result.recalled;
            for (int i = 0;
                 i < kMostRelearning && rating == Rating::Again && answers < options.maxReviews;
                 ++i) {
                rating = learner.answer(card, day);
                answered.push_back({day, rating});
                ++answers;
                ++result.relearning;
            }
            due.push({std::max(nextDay(card, day, answered), day + 1), card});
        }
        result.lastDay = day;
    }
    result.history.resize(begun);
    result.meanRecall = recallCount > 0 ? recallSum / recallCount : 0;
    return result;
}

std::vector<CardReviews> fsrsHistory(std::size_t reviews, std::uint64_t seed, double retention) {
    SimulatedLearner learner(kLearnerParameters, seed);
    Random spread(seed ^ 0x5eedULL);
    const Model schedule;
    SimulationOptions options;
    options.cards = reviews;
    options.days = std::numeric_limits<std::int64_t>::max();
    options.maxReviews = reviews;
    const auto next = [&](std::size_t, std::int64_t day, const CardReviews& answers) {
        const CardMemory memory = replay(schedule, answers);
        const double days = static_cast<double>(memory.intervalDays(schedule, retention)) *
                            std::exp(0.4 * spread.normal());
        return day + std::max<std::int64_t>(1, std::llround(days));
    };
    return simulate(learner, options, next).history;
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
