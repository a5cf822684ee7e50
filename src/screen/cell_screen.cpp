/*
 * Holds a text screen in memory as cells of code and attribute, and writes code page bytes or
 * UTF-8 text into it. A parallel table gives each cell a glyph number, or marks it as a code page
 * cell or as the continuation of a wide glyph on its left; it stays empty until the first glyph is
 * written. The numbers point into a list of glyph texts, so table, list and lookup map must change
 * together. The text writers place characters through put and putGlyph and leave wrapping and
 * scrolling to lineEnd.
 */
#include "screen/cell_screen.h"

#include <algorithm>
#include <cstdio>

#include "screen/attribute.h"
#include "text/cp437.h"
#include "text/unicode_text.h"

namespace vk {

namespace {

// Rows below this one never scroll; a line end there brings the cursor back to row 24.
constexpr int kScrollBottom = 24;
constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";
// Glyph numbers run from 1 to one below kWideContinuation; the table is compacted to the
// glyphs still on screen (never more than 2,000) before it would run out.
constexpr std::size_t kMostGlyphs = kWideContinuation - 1;

}  // namespace

CellScreen::CellScreen() {
    grid_.cells.fill(Cell{' ', 0x07});
}

// The attribute stays, so the rest of a broken glyph keeps its background.
void CellScreen::blank(int i) {
    grid_.cells[i] = Cell{' ', grid_.cells[i].attribute};
    grid_.glyphNumbers[i] = kCodePageCell;
}

// Blanks the other cells of the glyph that covers cell i, so no half of it is left: with a glyph
// on columns 10 and 11, releasing 11 blanks 10, and releasing 10 blanks 11. Cell i itself is left
// as it was, for the caller to overwrite.
void CellScreen::releaseGlyph(int i) {
    if (grid_.glyphOf(i) == kCodePageCell) return;
    // A continuation never stands in column 1, nor runs past column 80.
    const int rowStart = i - i % kColumns;
    int first = i;
    while (first > rowStart && grid_.glyphNumbers[first] == kWideContinuation) --first;
    int end = i + 1;
    while (end < rowStart + kColumns && grid_.glyphNumbers[end] == kWideContinuation) ++end;
    for (int k = first; k < end; ++k)
        if (k != i) blank(k);
}

void CellScreen::put(int row, int column, std::uint8_t code, std::uint8_t attribute) {
    // Rows and columns count from 1; a write outside the grid is dropped.
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    const int i = index(row, column);
    // A classic screen has no glyph to release: every box and text goes in here.
    if (!grid_.glyphNumbers.empty()) {
        // Must come before the number is reset, since the number is what shows how far the old
        // glyph reaches.
        releaseGlyph(i);
        grid_.glyphNumbers[i] = kCodePageCell;
    }
    grid_.cells[i] = Cell{code, attribute};
    dirty_ = true;
}

void CellScreen::putGlyph(int row, int column, std::string_view glyph, int width,
                          std::uint8_t attribute) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    width = std::max(width, 1);
    // A glyph that would run past the right edge is not split: its place is filled with blanks,
    // and it takes no number.
    if (column + width - 1 > kColumns) {
        for (int c = column; c <= kColumns; ++c) put(row, c, ' ', attribute);
        return;
    }
    // Taken before any cell is touched: it creates the table if there is none, and may renumber
    // the glyphs on screen.
    const std::uint16_t number = numberOf(glyph);
    const int i = index(row, column);
    // Old glyphs may stick out on either side. Writing over columns 10 and 11 where a pair stood
    // on 11 and 12 also blanks 12.
    for (int k = i; k < i + width; ++k) releaseGlyph(k);
    for (int k = i; k < i + width; ++k) {
        grid_.cells[k] = Cell{' ', attribute};
        grid_.glyphNumbers[k] = k == i ? number : kWideContinuation;
    }
    dirty_ = true;
}

std::uint16_t CellScreen::numberOf(std::string_view glyph) {
    if (grid_.glyphNumbers.empty()) grid_.glyphNumbers.assign(CellGrid::size(), kCodePageCell);
    std::string key(glyph);
    if (const auto found = glyphNumbers_.find(key); found != glyphNumbers_.end())
        return found->second;
    if (grid_.glyphs.size() >= kMostGlyphs) compactGlyphs();
    grid_.glyphs.push_back(key);
    // Taken after the push, so numbers start at 1 and glyph n stands at glyphs[n - 1].
    const auto number = static_cast<std::uint16_t>(grid_.glyphs.size());
    glyphNumbers_.emplace(std::move(key), number);
    return number;
}

void CellScreen::compactGlyphs() {
    // Maps old numbers to new, 0 meaning not met yet. Cells numbered 5, 9, 5 become 1, 2, 1; a
    // glyph's text is moved only at the first meeting, and glyphs no cell uses are dropped.
    std::vector<std::uint16_t> renumbered(grid_.glyphs.size() + 1, 0);
    std::vector<std::string> kept;
    glyphNumbers_.clear();
    for (std::uint16_t& glyph : grid_.glyphNumbers) {
        if (glyph == kCodePageCell || glyph == kWideContinuation) continue;
        std::uint16_t& number = renumbered[glyph];
        if (number == 0) {
            kept.push_back(std::move(grid_.glyphs[glyph - 1u]));
            number = static_cast<std::uint16_t>(kept.size());
            glyphNumbers_.emplace(kept.back(), number);
        }
        glyph = number;
    }
    grid_.glyphs = std::move(kept);
}

CursorState CellScreen::cursor() const {
    // After a write in the last column, column_ stands one past it until the next character or
    // line end; the cursor is reported on the last column meanwhile.
    return CursorState{row_, std::min(column_, kColumns), cursorVisible_};
}

void CellScreen::setCursor(int row, int column) {
    row_ = std::clamp(row, 1, kRows);
    column_ = std::clamp(column, 1, kColumns);
    dirty_ = true;
}

void CellScreen::lineEnd() {
    if (row_ >= kScrollBottom) {
        // Whole rows move: a glyph keeps its continuations beside it.
        auto& cells = grid_.cells;
        // Rows 2 to 24 move up one. The ranges overlap, which a forward copy allows because the
        // destination starts first.
        std::copy(cells.begin() + kColumns, cells.begin() + kScrollBottom * kColumns,
                  cells.begin());
        std::fill(cells.begin() + (kScrollBottom - 1) * kColumns,
                  cells.begin() + kScrollBottom * kColumns,
                  Cell{' ', textAttribute(foreground_, background_)});
        // The numbers must move with the cells, or glyphs would stay behind on their old rows.
        if (auto& glyphs = grid_.glyphNumbers; !glyphs.empty()) {
            std::copy(glyphs.begin() + kColumns, glyphs.begin() + kScrollBottom * kColumns,
                      glyphs.begin());
            std::fill(glyphs.begin() + (kScrollBottom - 1) * kColumns,
                      glyphs.begin() + kScrollBottom * kColumns, kCodePageCell);
        }
        row_ = kScrollBottom;
    } else {
        ++row_;
    }
    column_ = 1;
    dirty_ = true;
}

void CellScreen::writeText(std::string_view text, bool withLineEnd) {
    const std::uint8_t attribute = textAttribute(foreground_, background_);
    for (char ch : text) {
        // Wrapping waits for the next character, so a full row followed by a line end moves down
        // one row, not two.
        if (column_ > kColumns) lineEnd();
        put(row_, column_, static_cast<std::uint8_t>(ch), attribute);
        ++column_;
    }
    if (withLineEnd) lineEnd();
    dirty_ = true;
}

void CellScreen::writeUtf8(std::string_view text, bool withLineEnd) {
    const std::uint8_t attribute = textAttribute(foreground_, background_);
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(text)) {
        std::string_view shown = unit.shown;
        int width = unit.width;
        // A unit wider than a whole row would fit nowhere, even after a wrap, so one replacement
        // character stands for it.
        if (width > kColumns) {
            shown = kReplacementBytes;
            width = 1;
        }
        if (column_ > kColumns) lineEnd();
        // A wide unit moves whole to the next row: two columns wide at the last column, it leaves
        // a blank there and starts in column 1.
        if (column_ + width - 1 > kColumns) {
            while (column_ <= kColumns) put(row_, column_++, ' ', attribute);
            lineEnd();
        }
        // Printable ASCII is the same in both forms and goes in as the code page has it.
        if (shown.size() == 1)
            put(row_, column_, static_cast<std::uint8_t>(shown[0]), attribute);
        else
            putGlyph(row_, column_, shown, width, attribute);
        column_ += width;
    }
    if (withLineEnd) lineEnd();
    dirty_ = true;
}

void CellScreen::writeText(std::string_view text, bool withLineEnd, TextForm form) {
    if (form == TextForm::Utf8)
        writeUtf8(text, withLineEnd);
    else
        writeText(text, withLineEnd);
}

void CellScreen::clearScreen() {
    grid_.cells.fill(Cell{' ', textAttribute(foreground_, background_)});
    // Back to a classic grid until a glyph is written again.
    grid_.glyphNumbers = {};
    grid_.glyphs.clear();
    glyphNumbers_.clear();
    row_ = 1;
    column_ = 1;
    dirty_ = true;
}

// The length counts columns, not bytes, and is cut at the right edge; row and column must already
// lie on the grid.
std::string CellScreen::text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= kColumns; ++c) {
        const int i = index(row, c);
        if (grid_.glyphOf(i) == kCodePageCell)
            out += cp437::toUtf8(std::string(1, static_cast<char>(grid_[i].code)));
        else
            out += grid_.glyphText(i);
    }
    return out;
}

std::string CellScreen::textRow(int row) const {
    return text(row, 1, kColumns);
}

// Two hex digits a column, so column c starts at offset 2 * (c - 1).
std::string CellScreen::attributeRow(int row) const {
    std::string out;
    char hex[3];
    for (int c = 1; c <= kColumns; ++c) {
        std::snprintf(hex, sizeof hex, "%02X", at(row, c).attribute);
        out += hex;
    }
    return out;
}

std::string CellScreen::render() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += textRow(r) + "\n";
    return out;
}

// The sign has a place of its own, blank when not negative, and a blank follows: 42 gives " 42 "
// and -7 gives "-7 ".
std::string numberText(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace vk
