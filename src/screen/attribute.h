#pragma once
#include <cstdint>

namespace vk {

// The 16 text colours; a foreground of 16..31 is the colour (value minus 16) blinking.
enum Colour : int {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGrey = 7,
    kDarkGrey = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kBrightWhite = 15,
};

inline constexpr std::uint8_t kShadowAttribute = 0x88;

// The attribute of a box: its low byte is the ColorAttribute.
int makeAttribute(int foreground, int background);

// makeAttribute in the width a ScreenBox holds it.
inline std::int16_t attr(int foreground, int background) {
    return static_cast<std::int16_t>(makeAttribute(foreground, background));
}

// The attribute text is written in, from the current colours.
std::uint8_t textAttribute(int foreground, int background);

}  // namespace vk
