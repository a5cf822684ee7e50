// The terminal's widths: the table made once from the C library (scripts/terminal_widths.py),
// checked against the C library the tests run with, and the cells a terminal gives a text.
#include "text/terminal_width.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace vk::unicode {
namespace {

TEST(TerminalWidth, TheTableIsTheCLibrarys) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale here";
    int differences = 0;
    for (char32_t code = 0; code < 0x110000; ++code) {
        const int library = ::wcwidth(static_cast<wchar_t>(code));
        if (terminalWidth(code) != library && ++differences <= 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code) << ": the table has "
                          << std::dec << terminalWidth(code) << ", the C library " << library;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(differences, 0) << "make the table again: scripts/terminal_widths.py";
}

// Each cell: a character with the zero-width ones after it, which the terminal draws over it.
TEST(TerminalWidth, ATextTakesACellForEachCharacterOfItsOwnColumns) {
    const std::pair<std::string, std::vector<TerminalCell>> cases[] = {
        {"a", {{1, 1}}},
        {"रो", {{3, 1}, {3, 1}}},    // the vowel sign in a cell of its own
        {"शु", {{6, 1}}},             // the one below its letter
        {"น้ำ", {{6, 1}, {3, 1}}},    // a tone mark over the letter, then SARA AM
        {"한\u0301", {{5, 2}}},      // a mark over a wide character
        {"\u1100\u119E", {{6, 2}}},  // a medial vowel over its initial consonant
        {" \u0301", {{3, 1}}},       // a mark shown on a space
        {"\uFFFD\u0301", {{5, 1}}},  // or on the replacement
        {"\U0001F44D\U0001F3FD", {{4, 2}, {4, 2}}},
    };
    for (const auto& [text, cells] : cases) {
        std::vector<TerminalCell> found;
        for (std::size_t i = 0; i < text.size(); i += found.back().length)
            found.push_back(terminalCellAt(text, i));
        ASSERT_EQ(found.size(), cells.size()) << text;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            EXPECT_EQ(found[k].length, cells[k].length) << text << " cell " << k;
            EXPECT_EQ(found[k].width, cells[k].width) << text << " cell " << k;
        }
    }
}

}  // namespace
}  // namespace vk::unicode
