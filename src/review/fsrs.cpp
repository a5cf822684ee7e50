#include "review/fsrs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vk::review::fsrs {

const std::array<Range, kParameterCount> kParameterRanges = {{
    {kMinStability, 100},  // w0..w3: the first stability of each grade
    {kMinStability, 100},
    {kMinStability, 100},
    {kMinStability, 100},
    {kMinDifficulty, kMaxDifficulty},  // w4: the first difficulty of an Again
    {0.001, 4},
    {0.001, 4},
    {0.001, 0.75},
    {0, 4.5},
    {0, 0.8},
    {0.001, 3.5},
    {0.001, 5},
    {0.001, 0.25},
    {0.001, 0.9},
    {0, 4},
    {0, 1},  // w15: the Hard penalty
    {1, 6},  // w16: the Easy bonus
    {0, 2},  // w17, w18: the same-day rule
    {0, 2},
    {0.01, 0.8},  // w19: with the short-term rule on
    {0.1, 0.8},   // w20: the decay of the forgetting curve
}};

Parameters clipped(const Parameters& w) {
    Parameters out{};
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        // A value that is not a number is taken as the low end, as FSRS takes a missing one.
        const double v = std::isnan(w[i]) ? kParameterRanges[i].low : w[i];
        out[i] = std::clamp(v, kParameterRanges[i].low, kParameterRanges[i].high);
    }
    return out;
}

std::optional<Rating> ratingOf(Grade grade) {
    switch (grade) {
        case Grade::Correct:
            return Rating::Good;
        case Grade::Missed:
            return Rating::Again;
        case Grade::InstantReview:
            break;
    }
    return std::nullopt;
}

std::int64_t elapsedDays(std::int64_t from, std::int64_t to) {
    if (to <= from) return 0;
    // The difference of two day numbers can exceed the type; unsigned arithmetic wraps, and
    // the true difference fits in it.
    const auto days = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(days, std::numeric_limits<std::int64_t>::max()));
}

Model::Model(const Parameters& w) : w_(clipped(w)), factor_(step::curveFactor(w_[20])) {}

double Model::recall(double elapsedDays, double stability) const {
    return step::recall(factor_, w_[20], elapsedDays, stability);
}

MemoryState Model::first(Rating rating) const {
    const auto m = step::first(w_, static_cast<int>(rating));
    return {m.stability, m.difficulty};
}

MemoryState Model::next(const MemoryState& before, std::int64_t elapsedDays, Rating rating) const {
    const auto days = static_cast<double>(elapsedDays);
    const double r = recall(days, before.stability);
    const auto m =
        step::next(w_, {before.stability, before.difficulty}, days, r, static_cast<int>(rating));
    return {m.stability, m.difficulty};
}

std::int64_t Model::intervalDays(double stability, double retention) const {
    const double wanted = std::clamp(retention, kMinRetention, kMaxRetention);
    // The stretch of S that brings recall down to the retention wanted (1 at 90 %).
    const double stretch = step::roundTo8((step::pow(wanted, 1.0 / -w_[20]) - 1.0) / factor_);
    const double days = std::floor(stability * stretch + 0.5);
    return static_cast<std::int64_t>(std::clamp(days, 1.0, static_cast<double>(kMaxIntervalDays)));
}

void CardMemory::review(const Model& model, std::int64_t day, Rating rating) {
    if (!state_) {
        state_ = model.first(rating);
        lastElapsed_ = 0;
    } else {
        day = std::max(day, lastDay_);
        before_ = state_;
        lastElapsed_ = elapsedDays(lastDay_, day);
        state_ = model.next(*state_, lastElapsed_, rating);
    }
    lastDay_ = day;
    lastRating_ = rating;
    ++reviews_;
}

double CardMemory::recallOn(const Model& model, std::int64_t day) const {
    if (!state_) return 0;
    return model.recall(static_cast<double>(elapsedDays(lastDay_, day)), state_->stability);
}

std::int64_t CardMemory::intervalDays(const Model& model, double retention) const {
    if (!state_) return 0;
    const std::int64_t own = model.intervalDays(state_->stability, retention);
    if (!before_ || lastRating_ == Rating::Again) return own;
    // A grade of a card in review is scheduled beside the grades it could have had.
    const auto other = lastRating_ == Rating::Hard ? Rating::Good : Rating::Hard;
    const std::int64_t alternative =
        model.intervalDays(model.next(*before_, lastElapsed_, other).stability, retention);
    if (lastRating_ == Rating::Hard) return std::min(own, alternative);
    return std::max(own, std::min(alternative, own) + 1);
}

std::optional<std::int64_t> CardMemory::dueDay(const Model& model, double retention) const {
    if (!state_) return std::nullopt;
    const std::int64_t days = intervalDays(model, retention);
    if (lastDay_ > std::numeric_limits<std::int64_t>::max() - days)
        return std::numeric_limits<std::int64_t>::max();
    return lastDay_ + days;
}

CardMemory replay(const Model& model, std::span<const Review> reviews) {
    CardMemory memory;
    for (const Review& r : reviews) memory.review(model, r.day, r.rating);
    return memory;
}

}  // namespace vk::review::fsrs
