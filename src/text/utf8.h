#pragma once
// The one strict UTF-8 decoder and the one encoder: the key decoder, the code page conversion,
// the Unicode text rules and the companion's import all read and write UTF-8 through them, so
// they agree on what is a character and what is a fault.
#include <cstddef>
#include <string>
#include <string_view>

namespace vk::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';

enum class Status {
    Complete,   // a code point in its shortest form, 1 to 4 bytes
    Invalid,    // the first byte starts no character: a fault of that one byte
    Truncated,  // the bytes end inside a character that more bytes may complete
};

struct Decoded {
    Status status;
    // Bytes taken: the character's; 1 when invalid; every byte there when truncated.
    std::size_t length;
    char32_t codePoint;  // kReplacement unless complete
};

// The character at the front of `bytes` (not empty), for a reader that sees a stream in pieces
// and may wait for the rest of a character. An overlong form, a surrogate or a code point past
// U+10FFFF is invalid at its first byte as soon as the byte that shows it is there, so a broken
// sequence is one fault per byte and never swallows the bytes after it.
Decoded decodeNextPartial(std::string_view bytes);

// The same for a text held whole: a character cut off by the end is one fault per byte too,
// so the result is Complete or Invalid.
Decoded decodeNext(std::string_view bytes);

// Appends the code point in UTF-8, in 1 to 4 bytes. What is no character (a surrogate, a code
// point past U+10FFFF) goes out as U+FFFD: the encoder never writes a fault.
void append(std::string& out, char32_t code);

}  // namespace vk::utf8
