#pragma once
// Csv: the same two columns as tsv, with RFC 4180 quoting.
#include <string>
#include <string_view>

#include "packtool/formats.h"

namespace vk::packtool::formats {

void importCsv(std::string_view utf8, const ImportOptions& options, CardSink& sink);
// One card's text; `first` for the first card of the text, which writes what a text
// starts with.
void writeCsv(const Card& card, bool unicode, bool first, std::string& out);

}  // namespace vk::packtool::formats
