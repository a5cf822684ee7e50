#pragma once
// Texts that both kinds of record hold as they are, found quickly: the fast way through the
// records of a large pack, most of whose texts are plain. Plain ASCII is found eight bytes
// at a time; beyond it, the characters of code page 437 are plain in a Unicode text too.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "records/pack_record.h"

namespace vk::packtool {

namespace plain_text {

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighs = 0x8080808080808080;

// The high bit of a byte set where a byte of `word` is zero (and perhaps after it, never
// when none is).
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
    return (word - kOnes) & ~word & kHighs;
}

// The word's bytes that may not stand in a plain text: below 0x20, 0x7F, "\", and with
// `asciiOnly` from 0x80 on. Nonzero when there is one.
constexpr std::uint64_t faults(std::uint64_t word, bool asciiOnly) {
    const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;
    const std::uint64_t del = zeroBytes(word ^ (kOnes * 0x7F));
    const std::uint64_t separator =
        zeroBytes(word ^ (kOnes * static_cast<unsigned char>(kLineSeparator)));
    return control | del | separator | (asciiOnly ? word & kHighs : 0);
}

inline std::uint64_t wordAt(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace plain_text

// Whether a text has no control byte, DEL or "\" (with `asciiOnly` nothing past ASCII
// either): a text that both kinds of record hold as it is.
inline bool isPlainText(std::string_view text, bool asciiOnly) {
    std::uint64_t faults = 0;
    std::size_t k = 0;
    for (; k + 8 <= text.size(); k += 8)
        faults |= plain_text::faults(plain_text::wordAt(text.data() + k), asciiOnly);
    for (; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        faults |= c < 0x20 || c == 0x7F || c == static_cast<unsigned char>(kLineSeparator) ||
                  (asciiOnly && c >= 0x80);
    }
    return faults == 0;
}

// Whether a text is all spaces (or empty): the padding of a field.
inline bool isPadding(std::string_view text) {
    std::uint64_t others = 0;
    std::size_t k = 0;
    for (; k + 8 <= text.size(); k += 8)
        others |= plain_text::wordAt(text.data() + k) ^ (plain_text::kOnes * ' ');
    for (; k < text.size(); ++k) others |= static_cast<unsigned char>(text[k]) ^ ' ';
    return others == 0;
}

// The length of a field without the spaces that pad it.
std::size_t unpaddedLength(std::string_view field);

// The code page byte of a character that both kinds of record hold as it is: a character
// that code page 437 holds at a printable byte other than "\" (the no-break space
// included). In a Unicode field each such character is in NFC whatever stands beside it,
// takes one column and is allowed. Nothing for any other character.
std::optional<unsigned char> plainByteOf(char32_t code);

// A UTF-8 text of plain characters alone, as code page bytes written to `out`, which has
// room for `room`: how many, or nothing when it holds any other character, a byte that is
// not UTF-8, or more characters than there is room for.
std::optional<std::size_t> plainBytesInto(std::string_view utf8, char* out, std::size_t room);

// How many characters such a text has, without making its bytes.
std::optional<std::size_t> plainLengthOf(std::string_view utf8);

// A code page text in UTF-8 at `out`, the bytes it holds past ASCII as the characters they
// stand for (as cp437::toUtf8 has them, at most three bytes each); the end of the text. Up to
// two spaces may follow that end: `out` is a field padded with spaces, with room for them.
char* writeUtf8Of(std::string_view codePage, char* out);

}  // namespace vk::packtool
