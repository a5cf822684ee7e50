#pragma once
// Columns as a terminal gives them. ncurses and terminals place each character by the C
// library's wcwidth, so the program measures by the same widths, read from a table made once
// from the C library (scripts/terminal_widths.py), where utf8proc's widths differ from it
// (Devanagari's spacing vowel signs take a column there, Hangul's medial vowels none): the
// screen then measures what the terminal draws, and the measure needs no locale.
#include <cstddef>
#include <string_view>

namespace vk::unicode {

// The columns of the code point alone: 0 for one drawn over the character before it (a
// nonspacing mark, a Hangul medial vowel or final consonant), 1, 2 for East Asian Wide and
// Fullwidth, -1 for one the C library gives no width (a control, a code point it does not
// know).
int terminalWidth(char32_t code);

// One cell of the terminal as a character takes it: a code point of 1 or 2 columns with the
// zero-width ones after it, which the terminal draws over it. A glyph of the cell screen (a
// character with its marks) is one or more of them side by side.
struct TerminalCell {
    std::size_t length;  // its bytes
    int width;           // the first code point's columns; 1 for one without a width
};

// The terminal cell at `offset` (inside the text) of a valid UTF-8 text.
TerminalCell terminalCellAt(std::string_view text, std::size_t offset);

}  // namespace vk::unicode
