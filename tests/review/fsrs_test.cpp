/*
 * Checks the FSRS memory model from its formulas up to the scheduling of a card. Model turns a
 * state of stability and difficulty, the days elapsed and a rating into the next state, a recall
 * or an interval; CardMemory adds the last day and the review count, and replay feeds it a list of
 * reviews. Where a formula is short the expected value is written out from the default parameters,
 * and elsewhere the tests hold to order and bounds. The later tests cover misdated and extreme
 * days, parameters out of range and the mapping from grades.
 */
#include "review/fsrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vk::review::fsrs {
namespace {

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
// Expected values index this directly, so they hold only for a Model built with the defaults.
const Parameters& w = kDefaultParameters;

TEST(Fsrs, StabilityIsTheDaysToNinetyPercentForAnyDecay) {
    for (double decay : {0.1, 0.1542, 0.5, 0.8}) {
        Parameters p = kDefaultParameters;
        // Parameter 20 is the decay of the forgetting curve. Changing it bends the curve, but
        // recall after as many days as the stability must stay 0.9.
        p[20] = decay;
        const Model model(p);
        for (double s : {0.5, 3.0, 40.0, 3000.0}) {
            EXPECT_NEAR(model.recall(s, s), 0.9, 1e-7) << decay << " " << s;
            EXPECT_EQ(model.recall(0, s), 1.0);
            EXPECT_GT(model.recall(s, s), model.recall(s + 1, s));
        }
    }
}

TEST(Fsrs, FirstReviewTakesTheGradesFirstStabilityAndDifficulty) {
    const Model model;
    const MemoryState good = model.first(Rating::Good);
    EXPECT_DOUBLE_EQ(good.stability, w[2]);
    // The exponent is the rating less one, times w[5]: 2 for Good. For Again it is 0, so the
    // formula gives w[4] - 1 + 1, the plain w[4] expected below.
    EXPECT_NEAR(good.difficulty, w[4] - std::exp(2 * w[5]) + 1, 1e-8);
    const MemoryState again = model.first(Rating::Again);
    EXPECT_DOUBLE_EQ(again.stability, w[0]);
    EXPECT_NEAR(again.difficulty, w[4], 1e-8);
    EXPECT_GT(again.difficulty, good.difficulty);

    // A first stability below 0.1 day is taken as 0.1; a difficulty stays within 1 and 10.
    Parameters p = kDefaultParameters;
    p[0] = 0.01;
    p[4] = 1.5;
    p[5] = 2;
    // By the formula above, Good would get 1.5 - exp(4) + 1, about -52.1, which is raised to 1.
    const Model odd(p);
    EXPECT_DOUBLE_EQ(odd.first(Rating::Again).stability, 0.1);
    EXPECT_DOUBLE_EQ(odd.first(Rating::Good).difficulty, 1.0);
}

TEST(Fsrs, IntervalIsTheStabilityAtNinetyPercentAndLongerAtLowerRetention) {
    const Model model;
    // At 0.9 the interval is the stability rounded to the nearest day: 2.3065 gives 2 and 10.6
    // gives 11.
    EXPECT_EQ(model.intervalDays(2.3065, 0.9), 2);
    EXPECT_EQ(model.intervalDays(10.6, 0.9), 11);
    EXPECT_EQ(model.intervalDays(0.2, 0.9), 1);  // at least a day
    EXPECT_EQ(model.intervalDays(36500, 0.7), kMaxIntervalDays);
    // Starts above the longest interval so that the first comparison holds. Equal neighbours are
    // allowed, since rounding can give two retentions the same day.
    std::int64_t before = kMaxIntervalDays + 1;
    for (double retention = 0.70; retention <= 0.99; retention += 0.01) {
        const std::int64_t days = model.intervalDays(100, retention);
        EXPECT_LE(days, before) << retention;
        before = days;
    }
    // Out of range, the retention is taken at the nearest end.
    EXPECT_EQ(model.intervalDays(100, 0.5), model.intervalDays(100, 0.7));
    EXPECT_EQ(model.intervalDays(100, 1.0), model.intervalDays(100, 0.99));
}

TEST(Fsrs, SuccessGrowsStabilityMoreTheLaterItComes) {
    const Model model;
    const MemoryState start = model.first(Rating::Good);
    double before = start.stability;
    for (std::int64_t days : {1, 2, 5, 20}) {
        // Each delay starts from the same state rather than the previous result, so the growth
        // comes from the delay alone.
        const MemoryState after = model.next(start, days, Rating::Good);
        EXPECT_GT(after.stability, before) << days;
        before = after.stability;
    }
    EXPECT_LT(model.next(start, 2, Rating::Hard).stability,
              model.next(start, 2, Rating::Good).stability);
    EXPECT_GT(model.next(start, 2, Rating::Hard).difficulty, start.difficulty);
}

TEST(Fsrs, LapseFallsBelowTheSameDayCeiling) {
    const Model model;
    // Stability first, then difficulty.
    const MemoryState strong{50, 5};
    const MemoryState lapsed = model.next(strong, 60, Rating::Again);
    EXPECT_LT(lapsed.stability, strong.stability / std::exp(w[17] * w[18]));
    EXPECT_GT(lapsed.difficulty, strong.difficulty);
}

TEST(Fsrs, SameDayReviewsFollowTheShortTermRule) {
    const Model model;
    const MemoryState s{0.5, 5};
    const MemoryState good = model.next(s, 0, Rating::Good);
    // With 0 days elapsed the short-term rule applies. The power of the stability is above 1 for a
    // stability under 1, so a weak memory gains more.
    EXPECT_NEAR(good.stability, 0.5 * std::exp(w[17] * w[18]) * std::pow(0.5, -w[19]), 1e-8);
    EXPECT_LT(model.next(s, 0, Rating::Again).stability, s.stability);
    // A passing grade never lowers it, however strong the card already is.
    const MemoryState strong{3, 5};
    // For a stability above 1 that power drops below 1 and can outweigh the gain; the result is
    // then held at exactly the old stability.
    EXPECT_DOUBLE_EQ(model.next(strong, 0, Rating::Good).stability, strong.stability);
    EXPECT_DOUBLE_EQ(model.next(strong, 0, Rating::Hard).stability, strong.stability);
}

TEST(Fsrs, StateStaysWithinItsRanges) {
    const Model model;
    MemoryState s = model.first(Rating::Again);
    // Every third miss comes a day later and the others on the same day, so both the lapse rule
    // and the short-term rule push towards the floor.
    for (int i = 0; i < 200; ++i) s = model.next(s, i % 3 == 0 ? 1 : 0, Rating::Again);
    EXPECT_EQ(s.stability, kMinStability);
    // Difficulty closes in on its maximum without having to reach it, unlike stability, which must
    // land exactly on its bound.
    EXPECT_GT(s.difficulty, 9.9);
    EXPECT_LE(s.difficulty, kMaxDifficulty);
    // Goes on from the state at the floor, so stability has to climb the whole range.
    for (int i = 0; i < 200; ++i) s = model.next(s, 36500, Rating::Good);
    EXPECT_EQ(s.stability, kMaxStability);
    EXPECT_GE(s.difficulty, kMinDifficulty);
}

TEST(Fsrs, ReplayKeepsTheDaysAndCountsReviews) {
    const Model model;
    const std::vector<Review> reviews = {
        {100, Rating::Good}, {102, Rating::Good}, {101, Rating::Again}, {110, Rating::Good}};
    const CardMemory memory = replay(model, reviews);
    EXPECT_EQ(memory.reviews(), 4);
    EXPECT_EQ(memory.lastDay(), 110);
    // The miss dated before the review it follows counts as on that review's day.
    CardMemory by_hand;
    by_hand.review(model, 100, Rating::Good);
    by_hand.review(model, 102, Rating::Good);
    by_hand.review(model, 102, Rating::Again);
    by_hand.review(model, 110, Rating::Good);
    // Compared exactly: both sides do the same arithmetic in the same order. The last review comes
    // 8 days after day 102, not 9 after the misdated 101.
    EXPECT_EQ(memory.state().stability, by_hand.state().stability);
    EXPECT_EQ(memory.state().difficulty, by_hand.state().difficulty);

    // A day before the last review counts as no time elapsed, hence full recall.
    EXPECT_EQ(memory.recallOn(model, 105), 1.0);
    EXPECT_NEAR(memory.recallOn(model, 110 + 10), model.recall(10, memory.state().stability),
                1e-12);
    EXPECT_EQ(*memory.dueDay(model, 0.9), 110 + memory.intervalDays(model, 0.9));

    const CardMemory none = replay(model, {});
    EXPECT_FALSE(none.reviewed());
    // Without a review there is no due day at all, and recall is 0 rather than 1.
    EXPECT_FALSE(none.dueDay(model, 0.9));
    EXPECT_EQ(none.recallOn(model, 5), 0.0);
}

TEST(Fsrs, GoodIsScheduledAtLeastADayAfterHard) {
    const Model model;
    // Low stabilities round Hard and Good to the same day; Good is then given one more.
    for (std::int64_t gap : {0, 1, 2, 3}) {
        // The two cards differ only in their second grade. Starting with a miss keeps their
        // stabilities low, where rounding makes them collide; a gap of 0 takes the same-day rule.
        CardMemory good;
        good.review(model, 0, Rating::Again);
        good.review(model, gap, Rating::Good);
        CardMemory hard;
        hard.review(model, 0, Rating::Again);
        hard.review(model, gap, Rating::Hard);
        for (double retention : {0.7, 0.9, 0.99}) {
            const std::int64_t g = good.intervalDays(model, retention);
            const std::int64_t h = hard.intervalDays(model, retention);
            EXPECT_GE(g, h + 1) << gap << " " << retention;
            // Keeping the order may shorten Hard or lengthen Good against what their own
            // stabilities give, never the reverse.
            EXPECT_LE(h, model.intervalDays(hard.state().stability, retention));
            EXPECT_GE(g, model.intervalDays(good.state().stability, retention));
        }
    }
    // The first review is scheduled by its own stability alone.
    CardMemory first;
    first.review(model, 0, Rating::Good);
    EXPECT_EQ(first.intervalDays(model, 0.9), model.intervalDays(w[2], 0.9));
}

TEST(Fsrs, ExtremeDaysNeitherOverflowNorMisorder) {
    // The true distance is 2^64 - 1, which a signed 64-bit number can't hold, so it stops at the
    // largest. Going backwards gives 0, not a negative count.
    EXPECT_EQ(elapsedDays(kMin, kMax), kMax);
    EXPECT_EQ(elapsedDays(kMax, kMin), 0);
    EXPECT_EQ(elapsedDays(-3, 4), 7);
    const Model model;
    CardMemory memory;
    memory.review(model, kMin, Rating::Good);
    memory.review(model, kMax, Rating::Good);
    EXPECT_TRUE(std::isfinite(memory.state().stability));
    // Adding even one day to the last review would overflow, so the due day stays at the largest.
    EXPECT_EQ(*memory.dueDay(model, 0.9), kMax);
    EXPECT_GT(memory.recallOn(model, kMax), 0.0);
}

TEST(Fsrs, ParametersAreClippedIntoFsrsRanges) {
    Parameters p = kDefaultParameters;
    p[7] = 5;
    p[19] = 0;
    // Comparisons with NaN are false, so a plain std::clamp would let it through; the lower end of
    // the range is expected instead.
    p[20] = std::nan("");
    const Parameters c = clipped(p);
    EXPECT_EQ(c[7], 0.75);
    EXPECT_EQ(c[19], 0.01);  // the short-term rule needs some decay of its gain
    EXPECT_EQ(c[20], 0.1);
    EXPECT_EQ(clipped(kDefaultParameters), kDefaultParameters);
    // Model clips what it is given, so callers may pass raw parameters.
    EXPECT_EQ(Model(p).parameters(), c);
}

TEST(Fsrs, GradesMapToFsrsRatings) {
    EXPECT_EQ(ratingOf(Grade::Correct), Rating::Good);
    EXPECT_EQ(ratingOf(Grade::Missed), Rating::Again);
    // No rating at all: this grade gives FSRS no review to count.
    EXPECT_FALSE(ratingOf(Grade::InstantReview));
}

}  // namespace
}  // namespace vk::review::fsrs
