// The reviews the coming days are expected to hold, under either schedule.
#include "review/forecast.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vk::review {
namespace {

constexpr std::int64_t kDay = 20000;
constexpr Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;

// Under the boxes every answer is right: a card in box 2 from today-1 is due tomorrow, then
// after 4, 8 and 16 days; its other way, never graded, today, then after 2, 4, 8 and 16.
TEST(ForecastTest, UnderTheBoxesEveryAnswerIsRight) {
    CardHistory card;
    card.grade(R, GradeKind::Drill, Grade::Correct, kDay - 1);
    const std::vector<double> expected =
        expectedReviews({card, CardHistory{}}, kDay, 30, leitnerSchedule());
    std::vector<double> wanted(30, 0.0);
    for (int day : {1, 5, 13, 29}) wanted[static_cast<std::size_t>(day)] += 1;  // R
    for (int day : {0, 2, 6, 14}) wanted[static_cast<std::size_t>(day)] += 1;   // V
    EXPECT_EQ(expected, wanted);
}

// Under FSRS each review goes two ways, recalled with its predicted recall: the expected
// reviews of a day are the chances of the ways that reach it.
TEST(ForecastTest, UnderFsrsEachReviewIsRecalledWithItsPredictedRecall) {
    const Schedule fsrs;
    CardHistory card;  // graded alike both ways two days ago: due today both ways
    for (Direction d : kDirections)
        card.grade(d, GradeKind::Drill, Grade::Correct, kDay - 2, &fsrs.model);
    const std::vector<double> expected = expectedReviews({card}, kDay, 30, fsrs);
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_DOUBLE_EQ(expected[0], 2.0);  // today's, certain

    // By hand: recalled today, or missed and relearned; each on to its next review, where
    // the other ways' later reviews may come too.
    const fsrs::CardMemory& memory = card.memoryIn(R);
    const double p = memory.recallOn(fsrs.model, kDay);
    fsrs::CardMemory right = memory, wrong = memory;
    right.review(fsrs.model, kDay, fsrs::Rating::Good);
    wrong.review(fsrs.model, kDay, fsrs::Rating::Again);
    wrong.review(fsrs.model, kDay, fsrs::Rating::Good);
    const std::int64_t rightDay = *right.dueDay(fsrs.model, fsrs.retention),
                       wrongDay = *wrong.dueDay(fsrs.model, fsrs.retention);
    ASSERT_LT(wrongDay, rightDay);
    EXPECT_DOUBLE_EQ(expected[static_cast<std::size_t>(wrongDay - kDay)], 2 * (1 - p));
    EXPECT_GE(expected[static_cast<std::size_t>(rightDay - kDay)], 2 * p);
    EXPECT_LT(expected[static_cast<std::size_t>(rightDay - kDay)], 2.0);
    for (std::int64_t day = kDay + 1; day < wrongDay; ++day)
        EXPECT_EQ(expected[static_cast<std::size_t>(day - kDay)], 0.0);

    // A card never graded counts for nothing. However many days, a way whose chance is small
    // goes on as recalled: no chance is lost, so that at least one review a way is counted.
    EXPECT_EQ(expectedReviews({card, CardHistory{}, CardHistory{}}, kDay, 30, fsrs), expected);
    const std::vector<double> year = expectedReviews({card}, kDay, 365, fsrs);
    EXPECT_GT(std::accumulate(year.begin(), year.end(), 0.0),
              std::accumulate(expected.begin(), expected.end(), 0.0));
    EXPECT_EQ(expectedReviews({card}, kDay, 0, fsrs), std::vector<double>{});
}

}  // namespace
}  // namespace vk::review
