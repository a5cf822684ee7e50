#pragma once
// Framed boxes written straight into the cells, without the cursor or the colours.
#include <cstdint>
#include <functional>

#include "screen/cell_screen.h"

namespace vk {

enum FrameStyle : int {
    kFrameBlank = 0,
    kFrameSingle = 1,
    kFrameDouble = 2,
    kFrameDoubleSides = 3,
    kFrameDoubleEdges = 4,  // single sides, double top and bottom: the menu panels
    kFrameLightShade = 5,
    kFrameMediumShade = 6,
    kFrameDarkShade = 7,
    kFrameFullBlock = 8,
    kFrameTopHalfBlocks = 9,
    kFrameHalfBlocks = 10,
    kFrameSingleEdgesOnly = 11,
    kFrameDoubleEdgesOnly = 12,
    kFrameSingleSidesOnly = 13,
    kFrameDoubleSidesOnly = 14,
    kFrameSingleMarked = 15,
    kFrameDoubleMarked = 16,
    kFrameCustom = 17,
    kFrameCustomBase = 256,  // 256 + a character code: a border of that character
};

enum ShadowStyle : int {
    kShadowNone = 0,
    kShadowLowerLeft = 1,
    kShadowLowerRight = 2,
    kShadowUpperLeft = 3,
    kShadowUpperRight = 4,
};

enum GrowStyle : int {
    kGrowNone = 0,
    kGrowCentre = 1,
    kGrowTopLeft = 2,
    kGrowDown = 3,
    kGrowTopRight = 4,
    kGrowRight = 5,
    kGrowLeft = 6,
    kGrowBottomLeft = 7,
    kGrowUp = 8,
    kGrowBottomRight = 9,
};

struct ScreenBox {
    std::int16_t top = 1;
    std::int16_t left = 1;
    std::int16_t height = 1;
    std::int16_t width = 1;
    std::int16_t attribute = 7;
    std::int16_t frame = kFrameBlank;
    std::int16_t shadow = kShadowNone;
    std::int16_t grow = kGrowNone;
    std::int16_t retraceWait = 1;
};

// Called between the passes of a growing box drawn without retrace wait.
using StepPause = std::function<void()>;

void fillCells(CellScreen& screen, int top, int left, int height, int width, std::uint8_t attribute,
               std::uint8_t character, int retraceWait);
void drawFrame(CellScreen& screen, int top, int left, int height, int width, std::uint8_t attribute,
               int frame, int retraceWait);
void drawShadow(CellScreen& screen, int top, int left, int height, int width, int shadow,
                int retraceWait);
void drawBox(CellScreen& screen, const ScreenBox& box, const StepPause& pause = {});

}  // namespace vk
