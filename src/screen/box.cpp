/*
 * Draws filled, framed and shadowed boxes by putting characters and attributes into the cells of a
 * CellScreen. drawBox runs one or more passes, each filling the inside, then drawing the frame,
 * then the shadow, over a rectangle that widens until it meets the target. The helpers take a top,
 * a left, a height and a width, and fillCells ignores empty sizes, which the others count on for
 * tiny boxes. The border character of a custom frame is kept in the screen, so it outlasts the
 * call that set it.
 */
#include "screen/box.h"

#include <algorithm>
#include <array>

#include "screen/attribute.h"

namespace vk {
namespace {

// One character serves both sides, but the top and bottom edges are separate because some styles
// draw them differently.
struct FrameCharacters {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, side, topEdge, bottomEdge;
};

// Indexed by the value of FrameStyle, so the rows must stay in the order of the enum, from Blank
// to DoubleMarked. An added row would take the index of Custom and hide the stored character.
constexpr std::array<FrameCharacters, 17> kFrames = {{
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4, 0xC4},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD, 0xCD},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4, 0xC4},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD, 0xCD},
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    {0xDF, 0xDF, 0x20, 0x20, 0x20, 0xDF, 0x20},
    {0xDF, 0xDF, 0xDC, 0xDC, 0x20, 0xDF, 0xDC},
    {0xC4, 0xC4, 0xC4, 0xC4, 0x20, 0xC4, 0xC4},
    {0xCD, 0xCD, 0xCD, 0xCD, 0x20, 0xCD, 0xCD},
    {0xB3, 0xB3, 0xB3, 0xB3, 0xB3, 0x20, 0x20},
    {0xBA, 0xBA, 0xBA, 0xBA, 0xBA, 0x20, 0x20},
    {0x11, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4, 0xC4},
    {0x11, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD, 0xCD},
}};

FrameCharacters frameCharacters(const CellScreen& screen, FrameStyle style) {
    const int frame = static_cast<int>(style);
    if (frame >= 0 && frame < static_cast<int>(kFrames.size())) return kFrames[frame];
    std::uint8_t c = screen.customFrameCharacter;  // style 17, and any style not in the table
    return {c, c, c, c, c, c, c};
}

}  // namespace

void fillCells(CellScreen& screen, int top, int left, int height, int width, std::uint8_t attribute,
               std::uint8_t character, int /*retraceWait*/) {
    // Callers pass sizes such as width - 2, which are zero or negative for a box one or two cells
    // wide.
    if (height < 1 || width < 1) return;
    for (int r = top; r < top + height; ++r)
        for (int c = left; c < left + width; ++c) screen.put(r, c, character, attribute);
}

void drawFrame(CellScreen& screen, int top, int left, int height, int width, std::uint8_t attribute,
               FrameStyle frame, int retraceWait) {
    // Needed although fillCells has its own check: the corners below are put directly and would
    // appear even for an empty rectangle.
    if (height < 1 || width < 1) return;
    const FrameCharacters f = frameCharacters(screen, frame);
    const int bottom = top + height - 1;
    const int right = left + width - 1;
    fillCells(screen, top, left + 1, 1, width - 2, attribute, f.topEdge, retraceWait);
    fillCells(screen, bottom, left + 1, 1, width - 2, attribute, f.bottomEdge, retraceWait);
    // The sides start on the top row and stop above the bottom one; the corners are put last and
    // so replace the side characters there. In a box of one row the bottom edge and bottom corners
    // win, as they are drawn after the top ones.
    fillCells(screen, top, left, height - 1, 1, attribute, f.side, retraceWait);
    fillCells(screen, top, right, height - 1, 1, attribute, f.side, retraceWait);
    screen.put(top, left, f.topLeft, attribute);
    screen.put(top, right, f.topRight, attribute);
    screen.put(bottom, left, f.bottomLeft, attribute);
    screen.put(bottom, right, f.bottomRight, attribute);
}

// The shadow is a column and a row just outside the box, moved one cell towards the named corner.
// For a box at top 6, left 4, height 3, width 40, LowerRight fills column 44 on rows 7 to 9 and
// row 9 on columns 5 to 44. Whatever characters stood there are replaced by spaces.
void drawShadow(CellScreen& screen, int top, int left, int height, int width, ShadowStyle shadow,
                int retraceWait) {
    const std::uint8_t a = kShadowAttribute;
    switch (shadow) {
        case ShadowStyle::LowerLeft:
            fillCells(screen, top + 1, left - 1, height, 1, a, ' ', retraceWait);
            fillCells(screen, top + height, left - 1, 1, width, a, ' ', retraceWait);
            break;
        case ShadowStyle::LowerRight:
            fillCells(screen, top + 1, left + width, height, 1, a, ' ', retraceWait);
            fillCells(screen, top + height, left + 1, 1, width, a, ' ', retraceWait);
            break;
        case ShadowStyle::UpperLeft:
            fillCells(screen, top - 1, left - 1, height, 1, a, ' ', retraceWait);
            fillCells(screen, top - 1, left - 1, 1, width, a, ' ', retraceWait);
            break;
        case ShadowStyle::UpperRight:
            fillCells(screen, top - 1, left + width, height, 1, a, ' ', retraceWait);
            fillCells(screen, top - 1, left + 1, 1, width, a, ' ', retraceWait);
            break;
        default:
            break;
    }
}

void drawBox(CellScreen& screen, const ScreenBox& box, const StepPause& pause) {
    FrameStyle frame = box.frame;
    // customFrame adds 256 to the character, so the low byte gives it back: 298 stores 42. It must
    // be stored before drawFrame runs, because frameCharacters reads only the screen's copy.
    if (static_cast<int>(frame) >= kCustomFrameBase) {
        screen.customFrameCharacter = static_cast<std::uint8_t>(static_cast<int>(frame) & 0xFF);
        frame = FrameStyle::Custom;
    }
    const auto attribute = static_cast<std::uint8_t>(box.attribute & 0xFF);
    // Rectangles as top row, bottom limit, left column and right limit (limits one past).
    const int targetTop = box.top, targetBottom = box.top + box.height;
    const int targetLeft = box.left, targetRight = box.left + box.width;
    int top = targetTop, bottom = targetBottom, left = targetLeft, right = targetRight;
    // Picks the starting rectangle, shrunk to an edge, a corner or the middle of the target. The
    // loop only moves limits outwards, so the start must lie within the target. Down, for example,
    // starts at full width with no rows.
    switch (box.grow) {
        case GrowStyle::None:
            break;
        case GrowStyle::TopLeft:
            bottom = targetTop;
            right = targetLeft;
            break;
        case GrowStyle::Down:
            bottom = targetTop;
            break;
        case GrowStyle::TopRight:
            bottom = targetTop;
            left = targetLeft + box.width;
            break;
        case GrowStyle::Right:
            right = targetLeft;
            break;
        case GrowStyle::Left:
            left = targetLeft + box.width;
            break;
        case GrowStyle::BottomLeft:
            top = targetTop + box.height;
            right = targetLeft;
            break;
        case GrowStyle::Up:
            top = targetTop + box.height;
            break;
        case GrowStyle::BottomRight:
            top = targetTop + box.height;
            left = targetLeft + box.width;
            break;
        // A height of 7 starts as the single middle row, offsets 3 to 4, and a height of 8 starts
        // empty at offset 4; both then open evenly up and down.
        default:
            top = targetTop + box.height / 2;
            bottom = targetTop + box.height - box.height / 2;
            left = targetLeft + box.width / 2;
            right = targetLeft + box.width - box.width / 2;
            break;
    }
    // Columns gained per pass on each moving side, while rows gain one, so that wide boxes do not
    // lag far behind. 20 by 10 gives 3; 40 by 3 would give 14 and is held to 4. The inner max
    // avoids dividing by a height of zero.
    const int step = std::min(box.width / std::max<int>(box.height, 1) + 1, 4);
    while (true) {
        // Limits move before anything is drawn, so GrowStyle::None finishes in its first pass.
        // Columns are clamped because a step may overshoot; rows move by one and cannot.
        if (top > targetTop) --top;
        if (bottom < targetBottom) ++bottom;
        if (left > targetLeft) left = std::max(left - step, targetLeft);
        if (right < targetRight) right = std::min(right + step, targetRight);
        const int height = bottom - top, width = right - left;
        // The inside is filled again on each pass, which wipes the smaller frame left by the pass
        // before. Framed styles leave the border cells to drawFrame.
        if (frame == FrameStyle::Blank)
            fillCells(screen, top, left, height, width, attribute, ' ', box.retraceWait);
        else
            fillCells(screen, top + 1, left + 1, height - 2, width - 2, attribute, ' ',
                      box.retraceWait);
        drawFrame(screen, top, left, height, width, attribute, frame, box.retraceWait);
        if (box.shadow != ShadowStyle::None)
            drawShadow(screen, top, left, height, width, box.shadow, box.retraceWait);
        // Tested after drawing, so even a box that does not grow is drawn once, and no pause
        // follows the last pass.
        if (top == targetTop && bottom == targetBottom && left == targetLeft &&
            right == targetRight)
            break;
        // The default pause is an empty std::function, and calling one would throw. With the
        // default retraceWait of 1 the pause is not used.
        if (box.retraceWait == 0 && pause) pause();
    }
}

}  // namespace vk
