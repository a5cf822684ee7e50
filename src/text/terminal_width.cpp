/*
 * Finds a code point's width by binary search in a table of runs, and builds a cell from one
 * character plus the zero-width ones after it.
 */
#include "text/terminal_width.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "text/utf8.h"

namespace vk::unicode {
namespace {

// The code points from `first` up to the next run's first have `width` columns.
struct Run {
    std::uint32_t first : 24;
    std::int32_t width : 8;
};
static_assert(sizeof(Run) == 4);

constexpr Run kRuns[] = {
#include "text/terminal_width_table.inc"
};

}  // namespace

int terminalWidth(char32_t code) {
    if (code >= 0x20 && code < 0x7F) return 1;
    // The run before the first one that starts past the code holds it, which needs the table in
    // ascending order; a code before the first run gets -1.
    const auto after = std::upper_bound(std::begin(kRuns), std::end(kRuns), code,
                                        [](char32_t c, const Run& run) { return c < run.first; });
    return after == std::begin(kRuns) ? -1 : std::prev(after)->width;
}

TerminalCell terminalCellAt(std::string_view text, std::size_t offset) {
    const utf8::Decoded first = utf8::decodeNext(text.substr(offset));
    const int width = terminalWidth(first.codePoint);
    std::size_t end = offset + first.length;
    while (end < text.size()) {
        const utf8::Decoded next = utf8::decodeNext(text.substr(end));
        // A width of -1 ends the cell just as 1 or 2 does. An "e" followed by U+0301 gives length
        // 3 and width 1.
        if (terminalWidth(next.codePoint) != 0) break;
        end += next.length;
    }
    return {end - offset, width > 0 ? width : 1};
}

}  // namespace vk::unicode
