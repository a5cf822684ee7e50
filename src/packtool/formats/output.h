#pragma once
// The texts of a card as every format writes them.
#include <string>
#include <string_view>

namespace vk::packtool::formats {

// A field's text as UTF-8 without its padding: a Unicode card's is UTF-8 already.
std::string trimmedUtf8(std::string_view bytes, bool unicode);

}  // namespace vk::packtool::formats
