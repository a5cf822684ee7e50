#pragma once
// The crib sheet, written and never read: each card's reference, and the first letter of
// each word of its lines inside the punctuation around it.
#include <string>
#include <string_view>

#include "packtool/card.h"

namespace vk::packtool::formats {

// The crib of one verse line (code page 437, or UTF-8 with `unicode`), in the same encoding:
// the words are those of text/words.h, which the drill's typed check asks.
std::string cribLine(std::string_view line, bool unicode);
void writeCrib(const Card& card, bool unicode, bool first, std::string& out);

}  // namespace vk::packtool::formats
