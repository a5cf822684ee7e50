// The *.PAK listing's rows for any file names: the bytes split at "/", which no name holds,
// each piece a name in code page 437 as the folder gave it. Every row fits the screen, and
// read as the screen shows them the rows hold every name in order, each at a slot of its
// own and whole on one row when it fits one, and nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_selection.h"

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kSlotWidth = 18;
constexpr std::size_t kSlotsPerRow = 4;  // as many as fit into 80 columns
constexpr std::size_t kGap = 6;          // blanks after a name before the next slot

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A name as its slot shows it: the part before the last dot filled to 8 characters, then
// the extension with its dot filled to 4.
std::string shownName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    std::string stem = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    stem.resize(std::max<std::size_t>(stem.size(), 8), ' ');
    extension.resize(std::max<std::size_t>(extension.size(), 4), ' ');
    return stem + extension;
}

bool blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    for (std::size_t from = 0; from <= input.size();) {
        const std::size_t end = std::min(input.find('/', from), input.size());
        names.emplace_back(input.substr(from, end - from));
        from = end + 1;
    }

    const std::vector<std::string> rows = vk::listingRows(names);
    // The rows as the screen shows them, one after another, each filled out to the width.
    std::string screen;
    for (const std::string& row : rows) {
        check(!row.empty() && row.size() <= kColumns);
        screen += row;
        screen.resize(screen.size() + kColumns - row.size(), ' ');
    }

    std::size_t at = 0;  // where the next name may begin: all before it is accounted for
    for (const std::string& name : names) {
        const std::string shown = shownName(name);
        const bool fitsARow = shown.size() <= kColumns;
        // The first slot from here, past blanks only, that holds the name; one that fits a
        // row lies within one, a longer one begins a row.
        std::size_t found = std::string::npos;
        for (std::size_t p = at; p < screen.size() && found == std::string::npos; ++p) {
            const std::size_t column = p % kColumns;
            const bool slot = column % kSlotWidth == 0 && column / kSlotWidth < kSlotsPerRow;
            const bool fits = fitsARow ? column + shown.size() <= kColumns : column == 0;
            if (slot && fits && screen.compare(p, shown.size(), shown) == 0) found = p;
            if (screen[p] != ' ') break;
        }
        check(found != std::string::npos);
        at = found + shown.size();
        // The slot's blanks after the name, but never past the end of its row.
        if (at % kColumns != 0) {
            const std::size_t gapEnd = std::min(at + kGap, (at / kColumns + 1) * kColumns);
            check(blank(std::string_view(screen).substr(at, gapEnd - at)));
            at = gapEnd;
        }
    }
    check(blank(std::string_view(screen).substr(std::min(at, screen.size()))));
    return 0;
}
