/*
 * Draws the desk, menu lines and status panel through Ui, so a pending exit can interrupt them
 * between steps.
 */
#include "screen/panels.h"

#include "screen/attribute.h"

namespace vk {

void drawDesk(Ui& ui, FrameStyle frame) {
    ui.drawBox({.top = 1,
                .left = 1,
                .height = 25,
                .width = 80,
                .attribute = attr(kBrightWhite, kBlue),
                .frame = frame});
}

// The tab fills columns 24 to 26, so the label starts in column 27. The colours stay at those of
// the label afterwards.
void drawMenuLine(Ui& ui, int row, char digit, const char* label) {
    ui.setCursor(row, 24);
    ui.setColours(kBrightWhite, kRed);
    ui.write(std::string(" ") + digit + " ");
    ui.setColours(kBrightWhite, kBlack);
    ui.write(label);
}

void drawStatusPanel(Ui& ui) {
    ui.drawBox({.top = 12,
                .left = 8,
                .height = 3,
                .width = 65,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::DoubleEdges,
                .shadow = ShadowStyle::LowerRight});
    ui.setColours(kBlue, kLightGrey);
}

}  // namespace vk
