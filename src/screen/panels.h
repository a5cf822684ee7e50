#pragma once
// The screen idioms many screens share.
#include "screen/ui.h"

namespace vk {

// The desk: a full-screen blue box with the given frame.
void drawDesk(Ui& ui, FrameStyle frame);
// A menu line: the number tab in 15 on 4, the label in 15 on 0, from column 24.
void drawMenuLine(Ui& ui, int row, char digit, const char* label);

}  // namespace vk
