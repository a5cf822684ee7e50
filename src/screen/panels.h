#pragma once
// The screen idioms many screens share.
#include "screen/ui.h"

namespace vk {

// The desk: a full-screen blue box with the given frame.
void drawDesk(Ui& ui, FrameStyle frame);
// A menu line: the number tab in 15 on 4, the label in 15 on 0, from column 24.
void drawMenuLine(Ui& ui, int row, char digit, const char* label);
// The grey panel across rows 12 to 14 that says what the program is busy with (loading a
// pack, printing one); the colours are left at 1 on 7 for its line on row 13.
void drawStatusPanel(Ui& ui);

}  // namespace vk
