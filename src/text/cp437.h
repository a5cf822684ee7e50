#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::cp437 {

char32_t toUnicode(std::uint8_t code);
std::optional<std::uint8_t> fromUnicode(char32_t c);
std::string toUtf8(std::string_view bytes);
// One byte per character; characters without a code page 437 form become '?', and so does
// every byte that is not part of a character (platform/utf8.h).
std::string fromUtf8(std::string_view utf8);
// The same text in the code page, when it has every character as a printable code (the
// code page's symbols at control codes are not printable); nothing otherwise.
std::optional<std::string> fromUtf8Exactly(std::string_view utf8);
// A plain ASCII look-alike, for terminals without UTF-8.
char asciiLookAlike(std::uint8_t code);

}  // namespace vk::cp437
