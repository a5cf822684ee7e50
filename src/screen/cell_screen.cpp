#include "screen/cell_screen.h"

#include <algorithm>
#include <cstdio>

#include "screen/attribute.h"
#include "text/cp437.h"
#include "text/unicode_text.h"

namespace vk {

namespace {

constexpr int kScrollBottom = 24;
// Glyph numbers run from 1 to one below kWideContinuation; the table is compacted to the
// glyphs still on screen (never more than 2,000) before it would run out.
constexpr std::size_t kMostGlyphs = kWideContinuation - 1;

}  // namespace

CellScreen::CellScreen() {
    grid_.cells.fill(Cell{' ', 0x07});
}

void CellScreen::releaseHalves(int i) {
    const std::uint16_t glyph = grid_.cells[i].glyph;
    if (glyph == kCodePageCell) return;
    // A continuation never stands in column 1, nor a wide character in column 80.
    if (glyph == kWideContinuation) {
        Cell& base = grid_.cells[i - 1];
        base = Cell{' ', base.attribute};
    } else if (i % kColumns != kColumns - 1 && grid_.cells[i + 1].glyph == kWideContinuation) {
        Cell& continuation = grid_.cells[i + 1];
        continuation = Cell{' ', continuation.attribute};
    }
}

void CellScreen::put(int row, int column, std::uint8_t code, std::uint8_t attribute) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    const int i = index(row, column);
    releaseHalves(i);
    grid_.cells[i] = Cell{code, attribute};
    dirty_ = true;
}

void CellScreen::putGlyph(int row, int column, std::string_view glyph, int width,
                          std::uint8_t attribute) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    if (width == 2 && column == kColumns) {
        put(row, column, ' ', attribute);
        return;
    }
    const int i = index(row, column);
    releaseHalves(i);
    if (width == 2) releaseHalves(i + 1);
    grid_.cells[i] = Cell{' ', attribute, glyphNumber(glyph)};
    if (width == 2) grid_.cells[i + 1] = Cell{' ', attribute, kWideContinuation};
    dirty_ = true;
}

std::uint16_t CellScreen::glyphNumber(std::string_view glyph) {
    std::string key(glyph);
    if (const auto found = glyphNumbers_.find(key); found != glyphNumbers_.end())
        return found->second;
    if (grid_.glyphs.size() >= kMostGlyphs) compactGlyphs();
    grid_.glyphs.push_back(key);
    const auto number = static_cast<std::uint16_t>(grid_.glyphs.size());
    glyphNumbers_.emplace(std::move(key), number);
    return number;
}

void CellScreen::compactGlyphs() {
    std::vector<std::uint16_t> renumbered(grid_.glyphs.size() + 1, 0);
    std::vector<std::string> kept;
    glyphNumbers_.clear();
    for (Cell& cell : grid_.cells) {
        if (cell.glyph == kCodePageCell || cell.glyph == kWideContinuation) continue;
        std::uint16_t& number = renumbered[cell.glyph];
        if (number == 0) {
            kept.push_back(std::move(grid_.glyphs[cell.glyph - 1u]));
            number = static_cast<std::uint16_t>(kept.size());
            glyphNumbers_.emplace(kept.back(), number);
        }
        cell.glyph = number;
    }
    grid_.glyphs = std::move(kept);
}

CursorState CellScreen::cursor() const {
    return CursorState{row_, std::min(column_, kColumns), cursorVisible_};
}

void CellScreen::setCursor(int row, int column) {
    row_ = std::clamp(row, 1, kRows);
    column_ = std::clamp(column, 1, kColumns);
    dirty_ = true;
}

void CellScreen::lineEnd() {
    if (row_ >= kScrollBottom) {
        // Whole rows move: a wide character keeps its continuation beside it.
        auto& cells = grid_.cells;
        std::copy(cells.begin() + kColumns, cells.begin() + kScrollBottom * kColumns,
                  cells.begin());
        std::fill(cells.begin() + (kScrollBottom - 1) * kColumns,
                  cells.begin() + kScrollBottom * kColumns,
                  Cell{' ', textAttribute(foreground_, background_)});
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
        if (column_ > kColumns) lineEnd();
        if (unit.width == 2 && column_ == kColumns) {
            put(row_, column_, ' ', attribute);
            lineEnd();
        }
        // Printable ASCII is the same in both forms and goes in as the code page has it.
        if (unit.shown.size() == 1)
            put(row_, column_, static_cast<std::uint8_t>(unit.shown[0]), attribute);
        else
            putGlyph(row_, column_, unit.shown, unit.width, attribute);
        column_ += unit.width;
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
    grid_.glyphs.clear();
    glyphNumbers_.clear();
    row_ = 1;
    column_ = 1;
    dirty_ = true;
}

std::string CellScreen::text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= kColumns; ++c) {
        const Cell cell = at(row, c);
        if (cell.glyph == kCodePageCell)
            out += cp437::toUtf8(std::string(1, static_cast<char>(cell.code)));
        else
            out += grid_.glyphText(cell);
    }
    return out;
}

std::string CellScreen::textRow(int row) const {
    return text(row, 1, kColumns);
}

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

std::string numberText(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace vk
