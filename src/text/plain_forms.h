#pragma once
// Typographic characters the code page lacks, and the plain characters a classic pack writes
// for them: the curly quotes of a Bible text, its dashes, the thin and no-break spaces.
#include <string_view>

namespace vk {

// The plain form of a character ("'" for U+2019, "--" for an em dash), or nothing.
std::string_view plainForm(char32_t code);

}  // namespace vk
