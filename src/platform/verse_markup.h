#pragma once
// Bible module markup (OSIS, and GBF's footnotes) before it is rendered as plain text.
#include <string>
#include <string_view>

namespace vk {

// The entry with its footnotes and headings taken out, each replaced by one space: a note
// that stands between two words must keep them apart when the tags are stripped.
std::string withoutNotesAndTitles(std::string_view markup);

}  // namespace vk
