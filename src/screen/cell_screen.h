#pragma once
// The 25x80 text screen the program draws into; the terminal shows a copy of it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace vk {

class CellScreen {
  public:
    CellScreen();

    const CellGrid& cells() const { return cells_; }
    Cell at(int row, int column) const { return cells_[index(row, column)]; }
    void put(int row, int column, std::uint8_t code, std::uint8_t attribute);

    CursorState cursor() const;
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    void setCursor(int row, int column);
    void showCursor(bool visible) { cursorVisible_ = visible; }

    void setColours(int foreground, int background) {
        foreground_ = foreground;
        background_ = background;
    }
    void setBorder(int border) { border_ = border; }
    void setForeground(int foreground) { foreground_ = foreground; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }

    // Writes code page 437 text at the cursor in the current colours. A line end on
    // row 24 or 25 scrolls rows 1 to 24 up; row 25 never moves.
    void writeText(std::string_view text, bool lineEnd);
    void clearScreen();

    // Style 17 of the frames: the custom border character.
    std::uint8_t customFrameCharacter = ' ';

    // Readable forms for tests and bug reports: the glyphs of a row (UTF-8), and the
    // attributes of a row as two hex digits per cell.
    std::string textRow(int row) const;
    std::string text(int row, int column, int length) const;
    std::string attributeRow(int row) const;
    std::string render() const;

    bool takeDirty() {
        bool d = dirty_;
        dirty_ = false;
        return d;
    }

  private:
    static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
    void lineEnd();

    CellGrid cells_{};
    int row_ = 1;
    int column_ = 1;  // 81 after writing column 80: the next character wraps
    bool cursorVisible_ = false;
    int foreground_ = 7;
    int background_ = 0;
    int border_ = 0;
    bool dirty_ = true;
};

// The system's number text form: a space (or minus sign), the digits and one space.
std::string numberText(long long value);

}  // namespace vk
