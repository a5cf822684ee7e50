#pragma once
// Text: cards separated by blank lines, the reference first, the verse on the lines
// after it; lines starting with "#" between cards are comments.
#include <string>
#include <string_view>

#include "packtool/formats.h"

namespace vk::packtool::formats {

void importText(std::string_view utf8, const ImportOptions& options, CardSink& sink);
// One card's text; `first` for the first card of the text.
void writeText(const Card& card, bool unicode, bool first, std::string& out);

}  // namespace vk::packtool::formats
