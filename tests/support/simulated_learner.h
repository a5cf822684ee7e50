#pragma once
// A simulated learner whose recall follows FSRS-6's own model with parameters of its own, and
// a day-by-day simulation of a schedule asking it cards: histories for the fit's tests and
// the schedules' benchmark. The same seed gives the same history on every machine.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "review/fsrs.h"
#include "review/fsrs_fit.h"

namespace vk::test {

// splitmix64 with its own conversions: no library distribution, whose results may differ.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();  // [0, 1)
    double normal();   // mean 0, deviation 1

  private:
    std::uint64_t state_;
};

// A learner of other parameters than FSRS's defaults: a first recall a little stronger, a
// steeper forgetting curve, lapses that cost more.
inline constexpr review::fsrs::Parameters kLearnerParameters = {
    0.45, 1.6, 3.4,  11.0, 5.6,  1.1, 2.2,  0.02, 1.55, 0.12, 1.05,
    1.9,  0.1, 0.35, 1.9,  0.45, 2.1, 0.65, 0.15, 0.11, 0.26};

class SimulatedLearner {
  public:
    SimulatedLearner(const review::fsrs::Parameters& truth, std::uint64_t seed,
                     double firstRecall = 0.7);

    // The answer to `card` on `day`, drawn with the card's predicted recall (a card never seen
    // before with `firstRecall`); the learner's memory of it moves with the answer.
    review::fsrs::Rating answer(std::size_t card, std::int64_t day);
    // The chance of recalling `card` on `day`; 0 for a card never seen.
    double recall(std::size_t card, std::int64_t day) const;

  private:
    review::fsrs::Model truth_;
    std::vector<review::fsrs::CardMemory> memories_;
    Random random_;
    double firstRecall_;
};

struct SimulationOptions {
    std::size_t cards = 1000;
    std::size_t newPerDay = 20;
    std::int64_t days = 5 * 365;
    std::size_t maxAnswers = SIZE_MAX;  // the simulation stops at this many answers
};

// What asks the learner which card when.
class Schedule {
  public:
    virtual ~Schedule() = default;
    // Before each day's reviews, with the answers so far.
    virtual void startDay(std::int64_t /*day*/,
                          const std::vector<review::fsrs::CardReviews>& /*history*/) {}
    // After a card's answers of `day`, its relearning included.
    virtual void answered(std::size_t card, std::int64_t day,
                          const review::fsrs::CardReviews& answers) = 0;
    // The day the card is asked again; asked every day the simulation reaches past it.
    virtual std::int64_t dueDay(std::size_t card) const = 0;
};

struct SimulationResult {
    std::vector<review::fsrs::CardReviews> history;  // per card, relearning answers included
    std::size_t reviews = 0;     // answers on the days the schedule asked, first answers left out
    std::size_t recalled = 0;    // of those, recalled
    std::size_t relearning = 0;  // answers again on the same day after a miss
    double meanRecall = 0;       // the learner's chance of recall, over every begun card's days
    std::int64_t lastDay = 0;
};

// Cards are begun `newPerDay` a day from day 0; each day the cards due are asked, and a missed
// card again the same day until recalled (the session's relearning).
SimulationResult simulate(SimulatedLearner& learner, const SimulationOptions& options,
                          Schedule& schedule);

// The history of a learner scheduled by FSRS's defaults at `retention`, each review taken a
// little early or late (a log-normal spread of the interval): `answers` answers in all.
std::vector<review::fsrs::CardReviews> fsrsHistory(std::size_t answers, std::uint64_t seed,
                                                   double retention = 0.9);

// The same answers as the programs' grade history holds them, in time order, day 0 the day
// `firstDay` (UTC): each card a fingerprint of its own (from 1000), a day's first answer a
// drill's and the answers after it that day the review's relearning.
std::string gradeHistoryText(const std::vector<review::fsrs::CardReviews>& history,
                             std::int64_t firstDay);

// A history as the reference scripts read it: a line per card, `day:rating` pairs.
void writeHistory(std::ostream& out, const std::vector<review::fsrs::CardReviews>& history);
std::vector<review::fsrs::CardReviews> readHistory(std::istream& in);

}  // namespace vk::test
