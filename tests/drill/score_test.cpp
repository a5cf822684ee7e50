/*
 * Checks, from tables and fixed texts, how a count of right answers becomes a whole percentage and
 * how that score and the verses left are worded.
 */
#include "drill/score.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(Score, RoundsHalfToEven) {
    struct Case {
        int correct, asked, percent;
    };
    // 3 of 8 is 37.5 and goes up to 38, 5 of 8 is 62.5 and goes down to 62.
    const Case cases[] = {{1, 8, 12}, {3, 8, 38},     {1, 40, 2},  {23, 40, 58}, {2, 3, 67},
                          {1, 3, 33}, {119, 120, 99}, {1, 1, 100}, {0, 1, 0},    {5, 8, 62}};
    for (const auto& c : cases)
        EXPECT_EQ(roundedScore(c.correct, c.asked), c.percent) << c.correct << " of " << c.asked;
}

TEST(Score, FieldTexts) {
    EXPECT_EQ(scoreValueText(100), "100%");
    EXPECT_EQ(scoreValueText(80), " 80 % ");
    EXPECT_EQ(scoreValueText(0), " 0 % ");
    EXPECT_EQ(versesLeftText(1), " VERSES LEFT = 1 ");
    EXPECT_EQ(versesLeftText(0), "VERSES LEFT =  0 ");
    EXPECT_EQ(versesLeftText(120), "VERSES LEFT =  120 ");
}

}  // namespace
}  // namespace vk
