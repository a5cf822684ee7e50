#include "screen/panels.h"

#include "screen/attribute.h"

namespace vk {

void drawDesk(Ui& ui, int frame) {
    ui.drawBox({1, 1, 25, 80, static_cast<std::int16_t>(makeAttribute(kBrightWhite, kBlue)),
                static_cast<std::int16_t>(frame), kShadowNone, kGrowNone, 1});
}

void drawMenuLine(Ui& ui, int row, char digit, const char* label) {
    ui.setCursor(row, 24);
    ui.setColours(kBrightWhite, kRed);
    ui.write(std::string(" ") + digit + " ");
    ui.setColours(kBrightWhite, kBlack);
    ui.write(label);
}

}  // namespace vk
