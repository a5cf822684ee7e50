/*
 * Converts between code page 437 bytes and Unicode, with one glyph table behind both directions:
 * toUnicode indexes it, and fromUnicode searches a map inverted from it on first use. The two
 * conversions from UTF-8 share that search but differ on failure, one writing '?' and the other
 * giving up the whole text. asciiLookAlike works from the byte and turns to the glyph only for
 * accented letters.
 */
#include "text/cp437.h"

#include <array>
#include <unordered_map>

#include "text/utf8.h"

namespace vk::cp437 {
namespace {

constexpr std::array<char16_t, 256> kGlyphs = {
#include "text/cp437_table.inc"
};

const std::unordered_map<char32_t, std::uint8_t>& reverseTable() {
    static const auto table = [] {
        std::unordered_map<char32_t, std::uint8_t> t;
        // Counting down lets the lowest code win where two share a glyph, since later writes
        // replace earlier ones. Code 0 is left out because toUnicode shows it as a space.
        for (int i = 255; i >= 1; --i) t[kGlyphs[i]] = static_cast<std::uint8_t>(i);
        // Control characters map to their own numbers beside the symbols drawn at those codes, so
        // two code points can lead to one byte.
        for (int i = 1; i < 32; ++i) t[static_cast<char32_t>(i)] = static_cast<std::uint8_t>(i);
        t[0x7F] = 0x7F;
        t[0xA0] = 0xFF;
        return t;
    }();
    return table;
}

}  // namespace

char32_t toUnicode(std::uint8_t code) {
    return code == 0 ? U' ' : kGlyphs[code];
}

std::optional<std::uint8_t> fromUnicode(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    const auto& table = reverseTable();
    auto it = table.find(c);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::string toUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F)
            out += static_cast<char>(b);
        else
            utf8::append(out, toUnicode(b));
    }
    return out;
}

std::string fromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded next = utf8::decodeNext(text.substr(i));
        i += next.length;
        const char32_t c = next.codePoint;
        std::optional<std::uint8_t> code;
        // U+0000 has to be caught here, since the reverse table is filled from code 1.
        if (next.status == utf8::Status::Complete)
            code = c < 0x20 ? static_cast<std::uint8_t>(c) : fromUnicode(c);
        out += static_cast<char>(code.value_or('?'));
    }
    return out;
}

std::optional<std::string> fromUtf8Exactly(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded next = utf8::decodeNext(text.substr(i));
        i += next.length;
        if (next.status != utf8::Status::Complete) return std::nullopt;
        const std::optional<std::uint8_t> code = fromUnicode(next.codePoint);
        // Codes below 0x20 come back for real controls and for symbols alike, and either refuses
        // the text.
        if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
        out += static_cast<char>(*code);
    }
    return out;
}

char asciiLookAlike(std::uint8_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
    switch (code) {
        case 0xB3:
        case 0xBA:
        case 0xB4:
        case 0xB9:
        case 0xC3:
        case 0xCC:
            return '|';
        case 0xC4:
        case 0xCD:
            return '-';
        case 0xB0:
        case 0xB1:
        case 0xB2:
            return '#';
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
        case 0xFE:
            return '#';
        case 0x10:
            return '>';
        case 0x11:
            return '<';
        case 0x18:
        case 0x1E:
            return '^';
        case 0x19:
        case 0x1F:
            return 'v';
        case 0x1A:
            return '>';
        case 0x1B:
            return '<';
        case 0x07:
        case 0xF9:
        case 0xFA:
            return '.';
        default:
            break;
    }
    // The switch has already taken the straight lines in these ranges, so 0xC4 gives '-' while
    // 0xDA gets here and gives '+'.
    if ((code >= 0xBF && code <= 0xDA) || (code >= 0xB5 && code <= 0xBE)) return '+';
    char32_t u = toUnicode(code);
    if (u >= 0xC0 && u < 0x180) {
        static const char* kBase =
            "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
        // One letter stands for each of U+00C0 to U+00FF: U+00E9 is index 41, an 'e'.
        if (u < 0x100) return kBase[u - 0xC0];
    }
    return code == 0 ? ' ' : '?';
}

}  // namespace vk::cp437
