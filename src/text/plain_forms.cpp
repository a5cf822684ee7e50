/*
 * Looks a character up in a fixed switch. A no-break space gives " " while an unlisted character
 * gives an empty view, so callers tell the two apart by emptiness.
 */
#include "text/plain_forms.h"

namespace vk {

std::string_view plainForm(char32_t code) {
    switch (code) {
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
            return "'";
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
            return "\"";
        case 0x2013:
            return "-";
        case 0x2014:
            return "--";
        case 0x2026:
            return "...";
        case 0x00A0:
        case 0x2009:
        case 0x202F:
            return " ";
        default:
            return {};
    }
}

}  // namespace vk
