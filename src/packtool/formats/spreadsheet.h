#pragma once
// What tsv and csv share: the header line a spreadsheet writes over its columns, and the
// verse on one line.
#include <string>

#include "packtool/card.h"
#include "packtool/formats/input.h"

namespace vk::packtool::formats {

// Whether two fields are the names "reference" and "verse" of the columns, in any letter
// case, each perhaps in quotes and spaces.
bool namesColumns(SourceSpan reference, SourceSpan verse);
// Whether a first card would read back as the header of the spreadsheet's columns.
bool readsAsHeader(const std::string& reference, const std::string& verse);
// The verse on one line, as tsv and csv hold it.
std::string oneLineVerse(const Card& card, bool unicode);

}  // namespace vk::packtool::formats
