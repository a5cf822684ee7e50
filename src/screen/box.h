#pragma once
// Framed boxes written straight into the cells, without the cursor or the colours.
#include <cstdint>
#include <functional>

#include "screen/cell_screen.h"

namespace vk {

enum class FrameStyle : int {
    Blank = 0,
    Single = 1,
    Double = 2,
    DoubleSides = 3,
    DoubleEdges = 4,  // single sides, double top and bottom: the menu panels
    LightShade = 5,
    MediumShade = 6,
    DarkShade = 7,
    FullBlock = 8,
    TopHalfBlocks = 9,
    HalfBlocks = 10,
    SingleEdgesOnly = 11,
    DoubleEdgesOnly = 12,
    SingleSidesOnly = 13,
    DoubleSidesOnly = 14,
    SingleMarked = 15,
    DoubleMarked = 16,
    Custom = 17,  // the border character of the last custom frame drawn
};

// 256 + a character code: a border of that character, which Custom then keeps.
inline constexpr int kCustomFrameBase = 256;
constexpr FrameStyle customFrame(std::uint8_t character) {
    return static_cast<FrameStyle>(kCustomFrameBase + character);
}

enum class ShadowStyle : int {
    None = 0,
    LowerLeft = 1,
    LowerRight = 2,
    UpperLeft = 3,
    UpperRight = 4,
};

// How a box opens; any value not named grows from the centre.
enum class GrowStyle : int {
    None = 0,
    Centre = 1,
    TopLeft = 2,
    Down = 3,
    TopRight = 4,
    Right = 5,
    Left = 6,
    BottomLeft = 7,
    Up = 8,
    BottomRight = 9,
};

// Calls name what differs from a plain box: ScreenBox{.top = 6, .left = 4, .height = 3,
// .width = 40, .attribute = attr(kBlack, kCyan), .frame = FrameStyle::Single}. Every box
// of the program opens at once and waits for the retrace.
struct ScreenBox {
    int top = 1;
    int left = 1;
    int height = 1;
    int width = 1;
    std::int16_t attribute = 7;  // the ColorAttribute in its low byte (attr)
    FrameStyle frame = FrameStyle::Blank;
    ShadowStyle shadow = ShadowStyle::None;
    GrowStyle grow = GrowStyle::None;
    int retraceWait = 1;
};

// Called between the passes of a growing box drawn without retrace wait.
using StepPause = std::function<void()>;

void fillCells(CellScreen& screen, int top, int left, int height, int width, std::uint8_t attribute,
               std::uint8_t character, int retraceWait);
void drawFrame(CellScreen& screen, int top, int left, int height, int width, std::uint8_t attribute,
               FrameStyle frame, int retraceWait);
void drawShadow(CellScreen& screen, int top, int left, int height, int width, ShadowStyle shadow,
                int retraceWait);
void drawBox(CellScreen& screen, const ScreenBox& box, const StepPause& pause = {});

}  // namespace vk
