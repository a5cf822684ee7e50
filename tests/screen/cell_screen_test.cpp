#include "screen/cell_screen.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

class ScrollTest : public ::testing::TestWithParam<int> {};

// A line end on row 24 or 25 scrolls rows 1 to 24 up; row 25 keeps its content.
TEST_P(ScrollTest, LineEndOnTheLastRowsScrollsTheTextArea) {
    CellScreen screen;
    for (int r = 1; r <= 25; ++r) {
        screen.setCursor(r, 1);
        screen.writeText("row" + std::to_string(r), false);
    }
    screen.setColours(15, 1);
    screen.setCursor(GetParam(), 10);
    screen.writeText("", true);
    EXPECT_EQ(screen.text(1, 1, 4), "row2");
    EXPECT_EQ(screen.text(23, 1, 5), "row24");
    EXPECT_EQ(screen.text(24, 1, 5), "     ");
    EXPECT_EQ(screen.at(24, 1).attribute, 0x1F);  // the new row is blank in the current colours
    EXPECT_EQ(screen.text(25, 1, 5), "row25");
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows24And25, ScrollTest, ::testing::Values(24, 25));

TEST(CellScreen, WritingUpToColumn80DoesNotScrollAndALineEndBelowRow24Moves) {
    CellScreen screen;
    screen.setCursor(24, 1);
    screen.writeText(std::string(80, 'x'), false);
    EXPECT_EQ(screen.text(24, 80, 1), "x");
    EXPECT_EQ(screen.text(23, 1, 1), " ");
    screen.setCursor(5, 3);
    screen.writeText("ab", true);
    EXPECT_EQ(screen.cursorRow(), 6);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(CellScreen, ClearScreenUsesCurrentColoursAndHomesTheCursor) {
    CellScreen screen;
    screen.setColours(14, 0);
    screen.setCursor(10, 10);
    screen.clearScreen();
    EXPECT_EQ(screen.at(25, 80).attribute, 14);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(NumberText, SignDigitsAndTrailingSpace) {
    EXPECT_EQ(numberText(7), " 7 ");
    EXPECT_EQ(numberText(120), " 120 ");
    EXPECT_EQ(numberText(-3), "-3 ");
}

}  // namespace
}  // namespace vk
