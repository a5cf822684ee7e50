#pragma once
// FSRS-6, the schedule that follows each card's memory: its stability S (the days until its
// predicted recall falls to 90 %) and difficulty D (1 to 10), moved by each review. Day-based
// as FSRS's own scheduler is with its short-term rule on and no learning steps: the elapsed
// time is whole calendar days, a review on the day of the one before is a same-day review,
// and intervals are whole days without random fuzz.
// Pure: days are numbers (the same day numbers the history's reader makes).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/grade.h"
#include "review/fsrs_step.h"

namespace vk::review::fsrs {

using Parameters = std::array<double, kParameterCount>;

// FSRS-6's published defaults, w0 to w20, fitted to the benchmark's collections. They serve
// until the user's own are fitted.
inline constexpr Parameters kDefaultParameters = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

// Each parameter's range as FSRS clips it (short-term rule on, at most one relearning step).
struct Range {
    double low;
    double high;
};
extern const std::array<Range, kParameterCount> kParameterRanges;
Parameters clipped(const Parameters& w);

enum class Rating { Again = kAgain, Hard = kHard, Good = kGood };

// A correct answer is Good and a missed one Again; an instant review is no grade at all.
std::optional<Rating> ratingOf(Grade grade);

inline constexpr double kMinRetention = 0.70;
inline constexpr double kMaxRetention = 0.99;
inline constexpr double kDefaultRetention = 0.90;
inline constexpr std::int64_t kMaxIntervalDays = 36500;

struct MemoryState {
    double stability = 0;
    double difficulty = 0;

    bool operator==(const MemoryState&) const = default;
};

// The parameters with what follows from them.
class Model {
  public:
    explicit Model(const Parameters& w = kDefaultParameters);

    const Parameters& parameters() const { return w_; }
    // Predicted recall after `elapsedDays` at stability `stability`.
    double recall(double elapsedDays, double stability) const;
    MemoryState first(Rating rating) const;
    // `elapsedDays` are calendar days since the review before (0: the same day).
    MemoryState next(const MemoryState& before, std::int64_t elapsedDays, Rating rating) const;
    // The days from a review until recall is predicted to fall to `retention`, rounded, at
    // least 1 and at most kMaxIntervalDays. The retention is brought into its range.
    std::int64_t intervalDays(double stability, double retention) const;

  private:
    Parameters w_;
    double factor_;
};

// What FSRS knows of one card in one direction: its reviews replayed in order.
class CardMemory {
  public:
    // A day before the last review's is taken as that day.
    void review(const Model& model, std::int64_t day, Rating rating);

    bool reviewed() const { return state_.has_value(); }
    int reviews() const { return reviews_; }
    // Only once reviewed.
    const MemoryState& state() const { return *state_; }
    std::int64_t lastDay() const { return lastDay_; }

    // Predicted recall on `day` (1 on the last review's day and before); 0 if never reviewed.
    double recallOn(const Model& model, std::int64_t day) const;
    // The days from the last review to the next, for `retention`. After a review on a card
    // already reviewed, a Hard is never given more days than a Good, and a Good at least one
    // more than a Hard would have had, as FSRS's scheduler orders them.
    std::int64_t intervalDays(const Model& model, double retention) const;
    // Nothing for a card never reviewed (which is due at once).
    std::optional<std::int64_t> dueDay(const Model& model, double retention) const;

    bool operator==(const CardMemory&) const = default;

  private:
    std::optional<MemoryState> state_;
    std::optional<MemoryState> before_;  // the state before the last review
    std::int64_t lastElapsed_ = 0;       // days between the last review and the one before
    std::int64_t lastDay_ = 0;
    Rating lastRating_ = Rating::Good;
    int reviews_ = 0;
};

// One answer of a card in one direction, as the history holds it.
struct Review {
    std::int64_t day = 0;
    Rating rating = Rating::Good;

    bool operator==(const Review&) const = default;
};

// A card's reviews in one direction, in the order they were given.
using CardReviews = std::vector<Review>;

// A card's reviews, in the order they were given.
CardMemory replay(const Model& model, std::span<const Review> reviews);

// Calendar days from `from` to `to`, 0 when `to` is not later; never overflows.
std::int64_t elapsedDays(std::int64_t from, std::int64_t to);

}  // namespace vk::review::fsrs
