/*
 * Draws boxes and shadows on a screen held in memory and compares the cells with pictures written
 * as text. The helper codes turns a rectangle into such a picture, while box fills in the settings
 * most tests share. Pictures show glyphs only, so attributes are checked cell by cell where they
 * matter.
 */
#include "screen/box.h"

#include <gtest/gtest.h>

#include "screen/attribute.h"

namespace vk {
namespace {

// Renders a rectangle of the screen: glyph codes in hex, '.' for an untouched cell.
std::string codes(const CellScreen& screen, int top, int left, int height, int width) {
    std::string out;
    // The state of a cell nobody has drawn on. A blank with another attribute differs from it and
    // prints as 20, which is how shadows show up in the pictures.
    const Cell untouched{' ', 0x07};
    for (int r = top; r < top + height; ++r) {
        for (int c = left; c < left + width; ++c) {
            Cell cell = screen.at(r, c);
            if (cell == untouched) {
                out += " ..";
            } else {
                // Room for a blank, two hex digits and the closing zero, so codes up to FF fit.
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", cell.code);
                out += hex;
            }
        }
        out += "\n";
    }
    return out;
}

ScreenBox box(int top, int left, int height, int width, FrameStyle frame, ShadowStyle shadow) {
    return {.top = top,
            .left = left,
            .height = height,
            .width = width,
            .attribute = attr(kBlack, kLightGrey),
            .frame = frame,
            .shadow = shadow};
}

TEST(DrawBox, FramedBoxWithLowerRightShadow) {
    CellScreen screen;
    screen.setCursor(7, 9);
    screen.setColours(14, 0);
    // The picture starts one cell outside the box, so drawing beyond the edges would show. The
    // shadow begins one row down and one column in: rows 3 to 5 of column 6 and columns 3 to 6 of
    // row 5.
    drawBox(screen, box(2, 2, 3, 4, FrameStyle::DoubleEdges, ShadowStyle::LowerRight));
    EXPECT_EQ(codes(screen, 1, 1, 6, 7),
              " .. .. .. .. .. .. ..\n"
              " .. D5 CD CD B8 .. ..\n"
              " .. B3 20 20 B3 20 ..\n"
              " .. D4 CD CD BE 20 ..\n"
              " .. .. 20 20 20 20 ..\n"
              " .. .. .. .. .. .. ..\n");
    EXPECT_EQ(screen.at(3, 3).attribute, 0x70);
    EXPECT_EQ(screen.at(3, 6).attribute, kShadowAttribute);
    EXPECT_EQ(screen.at(5, 3).attribute, kShadowAttribute);
    // Boxes leave the cursor and the colours alone.
    EXPECT_EQ(screen.cursorRow(), 7);
    EXPECT_EQ(screen.cursorColumn(), 9);
    EXPECT_EQ(screen.foreground(), 14);
}

TEST(DrawBox, HeightOrWidthOneLetsTheCornersWin) {
    CellScreen screen;
    // With height 1 both edges share a row and the bottom corners C0 and D9 remain; with width 1
    // the right corners BF and D9 do. A change in drawing order would show here.
    drawBox(screen, box(2, 2, 1, 4, FrameStyle::Single, ShadowStyle::None));
    drawBox(screen, box(4, 2, 3, 1, FrameStyle::Single, ShadowStyle::None));
    EXPECT_EQ(codes(screen, 2, 2, 1, 4), " C0 C4 C4 D9\n");
    EXPECT_EQ(codes(screen, 4, 2, 3, 1), " BF\n B3\n D9\n");
}

TEST(DrawBox, FrameZeroWithShadowIsASolidBlockWithABand) {
    CellScreen screen;
    drawBox(screen, {.top = 2,
                     .left = 2,
                     .height = 2,
                     .width = 3,
                     .attribute = attr(kBrightWhite, kBrightWhite),
                     .shadow = ShadowStyle::LowerRight});
    // Background 15 keeps only its low three bits, so the attribute is 7 * 16 + 15 = 0x7F.
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 4; ++c) EXPECT_EQ(screen.at(r, c).attribute, 0x7F);
    for (int r = 3; r <= 4; ++r) EXPECT_EQ(screen.at(r, 5).attribute, kShadowAttribute);
    for (int c = 3; c <= 5; ++c) EXPECT_EQ(screen.at(4, c).attribute, kShadowAttribute);
    // The band is shifted by one, so the cells below the left edge and beside the top row stay
    // untouched.
    EXPECT_EQ(screen.at(4, 2).attribute, 0x07);
    EXPECT_EQ(screen.at(2, 5).attribute, 0x07);
}

TEST(DrawBox, CustomFrameSetsStyle17) {
    CellScreen screen;
    drawBox(screen, box(1, 1, 3, 3, customFrame(42), ShadowStyle::None));
    EXPECT_EQ(codes(screen, 1, 1, 3, 3), " 2A 2A 2A\n 2A 20 2A\n 2A 2A 2A\n");
    // Names no glyph and gets 42 (2A) from the draw before, so these two draws must keep their
    // order.
    drawBox(screen, box(5, 1, 2, 2, FrameStyle::Custom, ShadowStyle::None));
    EXPECT_EQ(codes(screen, 5, 1, 2, 2), " 2A 2A\n 2A 2A\n");
}

struct ShadowCase {
    // A plain number, so that the table can also hold 7, for which nothing is drawn.
    int style;
    std::string picture;
};

TEST(DrawShadow, EveryStyle) {
    const ShadowCase cases[] = {
        {1,
         " .. .. .. .. ..\n .. .. .. .. ..\n 20 .. .. .. ..\n 20 20 .. .. ..\n .. .. .. .. ..\n"},
        {2,
         " .. .. .. .. ..\n .. .. .. .. ..\n .. .. .. 20 ..\n .. .. 20 20 ..\n .. .. .. .. ..\n"},
        {3,
         " 20 20 .. .. ..\n 20 .. .. .. ..\n .. .. .. .. ..\n .. .. .. .. ..\n .. .. .. .. ..\n"},
        {4,
         " .. .. 20 20 ..\n .. .. .. 20 ..\n .. .. .. .. ..\n .. .. .. .. ..\n .. .. .. .. ..\n"},
        {7,
         " .. .. .. .. ..\n .. .. .. .. ..\n .. .. .. .. ..\n .. .. .. .. ..\n .. .. .. .. ..\n"},
    };
    for (const auto& c : cases) {
        CellScreen screen;
        // Only the shadow of a 2 by 2 box at row 2, column 2 is drawn; the box's own cells stay
        // untouched in the pictures.
        drawShadow(screen, 2, 2, 2, 2, static_cast<ShadowStyle>(c.style), 1);
        EXPECT_EQ(codes(screen, 1, 1, 5, 5), c.picture) << "style " << c.style;
    }
}

TEST(DrawBox, GrowingBoxEndsOnTheTargetAndPausesBetweenPasses) {
    for (int grow : {1, 2, 5, 9, -3}) {
        CellScreen grown, direct;
        int pauses = 0;
        ScreenBox b = box(3, 5, 6, 20, FrameStyle::Double, ShadowStyle::LowerRight);
        // Drawn before the growth is set, so it is the plain result to compare with.
        drawBox(direct, b);
        b.grow = static_cast<GrowStyle>(grow);
        b.retraceWait = 0;
        drawBox(grown, b, [&] { ++pauses; });
        EXPECT_GT(pauses, 0) << "grow " << grow;
        // Compares the glyphs within the box's own 6 rows and 20 columns; the shadow outside them
        // and the attributes are not covered.
        EXPECT_EQ(codes(grown, 3, 5, 6, 20), codes(direct, 3, 5, 6, 20)) << "grow " << grow;
    }
}

}  // namespace
}  // namespace vk
