#pragma once
// The texts of a card as every format writes them.
#include <string>
#include <string_view>

namespace vk::packtool::formats {

// A field's text as UTF-8 without its padding, as stored: a Unicode card's is UTF-8 already.
// json writes it so, with escapes of its own for the controls.
std::string trimmedUtf8(std::string_view bytes, bool unicode);

// The same with each control named and each byte that is not UTF-8 as U+FFFD
// (unicode::withControlsNamed): what text, tsv, csv, the crib and the listings write, none of
// which can tell a terminal anything. A sound field holds neither (a classic card's codes
// below 32 are the code page's glyphs ☺ ♪ ..., its 0 a space), so it is written as it is;
// only a damaged one changes.
std::string shownUtf8(std::string_view bytes, bool unicode);

// A shown text within `columns` terminal columns: a longer one cut by whole display units,
// "..." in place of its end.
std::string cutToColumns(std::string_view text, int columns);

}  // namespace vk::packtool::formats
