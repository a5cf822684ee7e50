#pragma once
// Tsv: reference<TAB>verse, one card a line, perhaps under a header line.
#include <string>
#include <string_view>

#include "packtool/formats.h"

namespace vk::packtool::formats {

void importTsv(std::string_view utf8, const ImportOptions& options, CardSink& sink);
// One card's text; `first` for the first card of the text, which writes what a text
// starts with.
void writeTsv(const Card& card, bool unicode, bool first, std::string& out);

}  // namespace vk::packtool::formats
