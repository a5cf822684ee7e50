#include "screen/cell_screen.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "screen/attribute.h"

namespace vk {

constexpr int kScrollBottom = 24;

CellScreen::CellScreen() {
    cells_.fill(Cell{' ', 0x07});
}

void CellScreen::put(int row, int column, std::uint8_t code, std::uint8_t attribute) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    cells_[index(row, column)] = Cell{code, attribute};
    dirty_ = true;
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
        std::copy(cells_.begin() + kColumns, cells_.begin() + kScrollBottom * kColumns,
                  cells_.begin());
        std::fill(cells_.begin() + (kScrollBottom - 1) * kColumns,
                  cells_.begin() + kScrollBottom * kColumns,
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

void CellScreen::clearScreen() {
    cells_.fill(Cell{' ', textAttribute(foreground_, background_)});
    row_ = 1;
    column_ = 1;
    dirty_ = true;
}

std::string CellScreen::text(int row, int column, int length) const {
    std::string bytes;
    for (int c = column; c < column + length && c <= kColumns; ++c)
        bytes += static_cast<char>(at(row, c).code);
    return cp437::toUtf8(bytes);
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
