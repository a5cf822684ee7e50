#include "screen/attribute.h"

namespace vk {

namespace {
int wrap(int value, int modulus) {
    return ((value % modulus) + modulus) % modulus;
}
}  // namespace

int makeAttribute(int foreground, int background) {
    int f = wrap(foreground, 32);
    int b = wrap(background, 8);
    int a = b * 16 + f;
    if (f > 15) a += 112;  // the 16 of a blinking colour becomes the blink bit
    return a == 8 ? 7 : a;
}

std::uint8_t textAttribute(int foreground, int background) {
    int f = wrap(foreground, 32);
    return static_cast<std::uint8_t>((f & 15) | (wrap(background, 8) << 4) | (f > 15 ? 128 : 0));
}

}  // namespace vk
