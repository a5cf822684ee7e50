/*
 * Turns UTF-8 bytes into code points and back, keeping no state between calls. Decoding takes the
 * length from the lead byte, then checks and shifts in the continuation bytes one by one. The
 * length returned is at least 1, so a caller that advances by it always moves on.
 */
#include "text/utf8.h"

#include <cassert>

namespace vk::utf8 {
namespace {

constexpr Decoded kInvalid{Status::Invalid, 1, kReplacement};

}  // namespace

Decoded decodeNextPartial(std::string_view bytes) {
    assert(!bytes.empty());
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {Status::Complete, 1, lead};
    std::size_t length;
    char32_t codePoint;
    // The second byte's range narrows for some leads: that alone rules out the overlong
    // forms, the surrogates and what lies past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kInvalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The bytes before the cut have already passed their ranges: E0 A0 alone is truncated with
        // length 2, while E0 80 is invalid.
        if (i >= bytes.size()) return {Status::Truncated, bytes.size(), kReplacement};
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < low || b > high) return kInvalid;
        low = 0x80;
        high = 0xBF;
        // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (b & 0x3Fu);
    }
    return {Status::Complete, length, codePoint};
}

Decoded decodeNext(std::string_view bytes) {
    const Decoded next = decodeNextPartial(bytes);
    return next.status == Status::Truncated ? kInvalid : next;
}

void append(std::string& out, char32_t code) {
    // Replaced before the length is chosen, so the substitute gets its own three bytes.
    if ((code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) code = kReplacement;
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    // The lead byte's marker and how many continuation bytes follow it.
    const int continuation = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    // For U+00E9, one continuation byte follows: 0xC0 | 3 gives C3, then the low six bits give A9.
    out += static_cast<char>(kLead[continuation] | (code >> (6 * continuation)));
    for (int k = continuation - 1; k >= 0; --k)
        out += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
}

}  // namespace vk::utf8
