/*
 * Goes through a text once: printable ASCII is copied byte by byte, the rest is decoded, and
 * isControlCode picks the characters that controlName spells out in angle brackets.
 */
#include "text/control_names.h"

#include <cstdio>

#include "text/utf8.h"

namespace vk::unicode {

bool isControlCode(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029;
}

std::string controlName(char32_t code) {
    char name[16];
    // DEL takes the byte form with the C0 controls, so 0x7f gives "0x7f" while 0x85 gives
    // "U+0085".
    if (code < 0x20 || code == 0x7f)
        std::snprintf(name, sizeof name, "0x%02x", static_cast<unsigned>(code));
    else
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

std::string withControlsNamed(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Printable ASCII, most of any text, is copied without decoding.
        if (byte >= 0x20 && byte < 0x7f) {
            shown += text[at++];
            continue;
        }
        const utf8::Decoded d = utf8::decodeNext(text.substr(at));
        if (d.status != utf8::Status::Complete)
            utf8::append(shown, utf8::kReplacement);
        else if (isControlCode(d.codePoint))
            shown.append("<").append(controlName(d.codePoint)).append(">");
        else
            shown.append(text, at, d.length);
        // Bytes that are not UTF-8 are stepped over by this length too, so the loop relies on its
        // being at least 1.
        at += d.length;
    }
    return shown;
}

}  // namespace vk::unicode
