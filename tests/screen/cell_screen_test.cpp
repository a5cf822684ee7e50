#include "screen/cell_screen.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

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

// UTF-8 text: a cell per character with its marks, two for a wide one.
TEST(CellScreenUnicode, WritesACellPerCharacterAndTwoForAWideOne) {
    struct Case {
        std::string text;
        int columns;      // where the cursor ends, from column 1
        std::string row;  // what the row shows from column 1
    };
    const Case cases[] = {
        {"Ин 3:16", 7, "Ин 3:16"},
        {"Ἐν ἀρχῇ", 7, "Ἐν ἀρχῇ"},
        {"요한 3:16", 9, "요한 3:16"},
        {"e\u0301x", 2, "e\u0301x"},  // the mark joins the e in its cell
        // A vowel sign of its own column on the terminal: the letter's glyph takes two cells.
        {"यीशु रोया।", 9, "यीशु रोया।"},
        {"น้ำ", 2, "น้ำ"},      // a tone mark over the letter, then a vowel of a column
        {"தமிழ்", 4, "தமிழ்"},  // the vowel sign ி has a column, the virama none
        {"\u1100\u119E", 2, "\u1100\u119E"},  // an old Hangul syllable in jamo, two columns
        {"\u0301a", 2, " \u0301a"},           // a mark with nothing before it stands on a space
        {"a\tb\xFF"
         "c",
         5, "a\uFFFDb\uFFFDc"},  // a control and a stray byte: U+FFFD each
    };
    for (const Case& c : cases) {
        CellScreen screen;
        screen.setCursor(3, 1);
        screen.writeUtf8(c.text, false);
        EXPECT_EQ(screen.cursorColumn(), c.columns + 1) << c.text;
        EXPECT_EQ(screen.text(3, 1, c.columns), c.row) << c.text;
        EXPECT_EQ(screen.text(3, c.columns + 1, 1), " ") << c.text;
    }
    CellScreen screen;
    screen.setColours(0, 7);
    screen.writeUtf8("요a", false);
    EXPECT_EQ(screen.glyphAt(1, 1), "요");
    EXPECT_EQ(screen.glyphNumberAt(1, 2), kWideContinuation);
    EXPECT_EQ(screen.at(1, 2).attribute, 0x70);
    EXPECT_EQ(screen.at(1, 3), (Cell{'a', 0x70}));  // ASCII goes in as the code page has it
}

TEST(CellScreenUnicode, AWideCharacterNeverStandsInColumn80) {
    CellScreen screen;
    screen.setCursor(5, 79);
    screen.writeUtf8("ab요", false);
    EXPECT_EQ(screen.text(5, 79, 2), "ab");
    EXPECT_EQ(screen.text(6, 1, 2), "요");
    screen.setCursor(7, 80);
    screen.writeUtf8("한", false);
    EXPECT_EQ(screen.text(7, 80, 1), " ");
    EXPECT_EQ(screen.glyphAt(8, 1), "한");
    EXPECT_EQ(screen.cursorColumn(), 3);
    screen.putGlyph(9, 80, "한", 2, 0x07);
    EXPECT_EQ(screen.at(9, 80), (Cell{' ', 0x07}));
}

// Whatever overwrites a part of a glyph of two or more cells, the rest of it becomes spaces.
TEST(CellScreenUnicode, NoPartOfAGlyphIsLeftAlone) {
    struct Case {
        const char* what;
        void (*write)(CellScreen&);
        std::string row;  // columns 1 to 6
    };
    const Case cases[] = {
        {"a code over the left half", [](CellScreen& s) { s.put(1, 3, 'x', 0x07); }, "요x 한"},
        {"a code over the right half", [](CellScreen& s) { s.put(1, 4, 'x', 0x07); }, "요 x한"},
        {"text over both", [](CellScreen& s) { s.writeText("xy", false); }, "요xy한"},
        {"a wide one across two", [](CellScreen& s) { s.putGlyph(1, 4, "중", 2, 7); }, "요 중 "},
        {"a narrow one on the right half", [](CellScreen& s) { s.putGlyph(1, 6, "ж", 1, 7); },
         "요라 ж"},
        // क with two spacing signs, each a column of its own: three cells.
        {"a glyph of three cells across two", [](CellScreen& s) { s.writeUtf8("कोः", false); },
         "요कोः "},
    };
    for (const Case& c : cases) {
        CellScreen screen;
        screen.writeUtf8("요라한", false);  // in columns 1-2, 3-4 and 5-6
        screen.setCursor(1, 3);
        c.write(screen);
        EXPECT_EQ(screen.text(1, 1, 6), c.row) << c.what;
        for (int column = 2; column <= 6; ++column) {
            if (screen.glyphNumberAt(1, column) == kWideContinuation) {
                EXPECT_NE(screen.glyphNumberAt(1, column - 1), kCodePageCell)
                    << c.what << " column " << column;
            }
        }
    }
}

TEST(CellScreenUnicode, ScrollingKeepsWideCharactersWhole) {
    CellScreen screen;
    screen.setCursor(24, 1);
    screen.writeUtf8("Ѿ요", true);
    EXPECT_EQ(screen.text(23, 1, 3), "Ѿ요");
    EXPECT_EQ(screen.glyphNumberAt(23, 3), kWideContinuation);
    EXPECT_EQ(screen.text(24, 1, 3), "   ");
}

// Glyph numbers are taken back from characters no longer on screen before they run out.
TEST(CellScreenUnicode, SeventyThousandDistinctCharactersKeepTheScreenRight) {
    CellScreen screen;
    screen.writeUtf8("가나", false);
    std::string glyph;
    for (int i = 0; i < 70000; ++i) {
        // A letter with two marks: as many distinct characters as needed.
        glyph = std::string(1, static_cast<char>('a' + i % 26));
        utf8::append(glyph, static_cast<char32_t>(0x300 + (i / 26) % 112));
        utf8::append(glyph, static_cast<char32_t>(0x300 + i / (26 * 112)));
        screen.setCursor(10, 1 + i % 3);
        screen.writeUtf8(glyph + "Ж", false);
    }
    EXPECT_EQ(screen.text(1, 1, 4), "가나");
    EXPECT_EQ(screen.text(10, 1, 4), "h\u0304\u0318Жg\u0304\u0318Ж");  // the last two writes
    EXPECT_LT(screen.cells().glyphs.size(), 65535u);
    screen.clearScreen();
    EXPECT_TRUE(screen.cells().glyphs.empty());
    EXPECT_EQ(screen.textRow(1), std::string(80, ' '));
}

TEST(NumberText, SignDigitsAndTrailingSpace) {
    EXPECT_EQ(numberText(7), " 7 ");
    EXPECT_EQ(numberText(120), " 120 ");
    EXPECT_EQ(numberText(-3), "-3 ");
}

}  // namespace
}  // namespace vk
