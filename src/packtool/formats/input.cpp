/*
 * Names a code point in at least four hex digits: 0xE9 becomes "U+00E9".
 */
#include "packtool/formats/input.h"

#include <cstdio>

namespace vk::packtool::formats {

std::string codePointName(char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

}  // namespace vk::packtool::formats
