// The *.PAK listing's rows for any file names: the bytes split at "/", which no name holds,
// each piece a name as the folder gave it (UTF-8 or not). Every row fits the screen, and read
// cell by cell as the screen shows them the rows hold every name in order, each at a slot of
// its own and whole on one row when it fits one, and nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_selection.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kSlotWidth = 18;
constexpr std::size_t kSlotsPerRow = 4;  // as many as fit into 80 columns
constexpr std::size_t kGap = 6;          // blanks after a name before the next slot
const std::string kRightHalf = "\x01";   // a further cell of a character wider than one

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A text as the cells it takes on the screen.
std::vector<std::string> cellsOf(std::string_view text) {
    std::vector<std::string> cells;
    for (const vk::unicode::DisplayUnit& unit : vk::unicode::displayUnits(text)) {
        cells.push_back(unit.shown);
        for (int more = 1; more < unit.width; ++more) cells.push_back(kRightHalf);
    }
    return cells;
}

// A text's characters each on its own: a mark without a character before it stands on a space.
std::string apart(std::string_view text) {
    std::string shown;
    for (const vk::unicode::DisplayUnit& unit : vk::unicode::displayUnits(text)) {
        if (vk::unicode::isCombiningMark(vk::utf8::decodeNext(unit.shown).codePoint)) shown += ' ';
        shown += unit.shown;
    }
    return shown;
}

// A name as its slot shows it: the part before the last dot filled to 8 columns, then the
// extension with its dot filled to 4.
std::vector<std::string> shownName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    std::vector<std::string> stem = cellsOf(apart(std::string_view(name).substr(0, dot)));
    std::vector<std::string> extension = cellsOf(
        apart(dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot)));
    stem.resize(std::max<std::size_t>(stem.size(), 8), " ");
    extension.resize(std::max<std::size_t>(extension.size(), 4), " ");
    stem.insert(stem.end(), extension.begin(), extension.end());
    return stem;
}

bool blank(const std::vector<std::string>& cells, std::size_t from, std::size_t to) {
    for (std::size_t p = from; p < to && p < cells.size(); ++p)
        if (cells[p] != " ") return false;
    return true;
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
    std::vector<std::string> screen;
    for (const std::string& row : rows) {
        const std::vector<std::string> cells = cellsOf(row);
        check(!row.empty() && cells.size() <= kColumns);
        screen.insert(screen.end(), cells.begin(), cells.end());
        screen.resize(screen.size() + kColumns - cells.size(), " ");
    }

    std::size_t at = 0;  // where the next name may begin: all before it is accounted for
    for (const std::string& name : names) {
        const std::vector<std::string> shown = shownName(name);
        const bool fitsARow = shown.size() <= kColumns;
        // The first slot from here, past blanks only, that holds the name; one that fits a
        // row lies within one, a longer one begins a row.
        std::size_t found = std::string::npos;
        for (std::size_t p = at; p < screen.size() && found == std::string::npos; ++p) {
            const std::size_t column = p % kColumns;
            const bool slot = column % kSlotWidth == 0 && column / kSlotWidth < kSlotsPerRow;
            const bool fits = fitsARow ? column + shown.size() <= kColumns : column == 0;
            bool holds = false;
            if (slot && fits) {
                // A long name broken at a row's end: a wide character that did not fit
                // begins the next row, the rest of the row left blank.
                std::size_t q = p;
                holds = true;
                for (std::size_t k = 0; k < shown.size(); ++k) {
                    const std::string& cell = shown[k];
                    std::size_t width = 1;
                    while (k + width < shown.size() && shown[k + width] == kRightHalf) ++width;
                    // A character wider than what is left of the row begins the next one.
                    const std::size_t left = kColumns - q % kColumns;
                    if (!fitsARow && cell != kRightHalf && width > left &&
                        blank(screen, q, q + left))
                        q += left;
                    if (q >= screen.size() || screen[q] != cell) {
                        holds = false;
                        break;
                    }
                    ++q;
                }
                if (holds) {
                    found = p;
                    at = q;
                }
            }
            if (screen[p] != " ") break;
        }
        check(found != std::string::npos);
        // The slot's blanks after the name, but never past the end of its row.
        if (at % kColumns != 0) {
            const std::size_t gapEnd = std::min(at + kGap, (at / kColumns + 1) * kColumns);
            check(blank(screen, at, gapEnd));
            at = gapEnd;
        }
    }
    check(blank(screen, at, screen.size()));
    return 0;
}
