#pragma once
// The 25x80 text screen the program draws into; the terminal shows a copy of it.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/console.h"

namespace vk {

// How a text to be written is encoded: code page 437 (every classic text and screen) or
// UTF-8 (the texts of a Unicode pack).
enum class TextForm { CodePage437, Utf8 };

class CellScreen {
  public:
    CellScreen();

    const CellGrid& cells() const { return grid_; }
    Cell at(int row, int column) const { return grid_[index(row, column)]; }
    // kCodePageCell, kWideContinuation or the glyph's number (console.h).
    std::uint16_t glyphNumberAt(int row, int column) const {
        return grid_.glyphOf(index(row, column));
    }
    // The Unicode character a glyph cell shows, with its marks; empty for any other cell.
    std::string_view glyphAt(int row, int column) const {
        return grid_.glyphText(index(row, column));
    }
    void put(int row, int column, std::uint8_t code, std::uint8_t attribute);
    // Puts a Unicode character (UTF-8, with its marks) of `width` columns, as measured by
    // unicode::displayUnits: the cells after the first are its continuations. A glyph never
    // runs past column 80: spaces stand there instead.
    void putGlyph(int row, int column, std::string_view glyph, int width, std::uint8_t attribute);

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
    // The same for UTF-8 text: each display unit (a character with its marks) over the
    // columns the terminal gives it; one that does not fit the row's end moves to the next
    // row, and one wider than a row shows as U+FFFD, as does what no cell shows as it is (a
    // control, a byte that is not UTF-8).
    void writeUtf8(std::string_view text, bool lineEnd);
    void writeText(std::string_view text, bool lineEnd, TextForm form);
    void clearScreen();

    // Style 17 of the frames: the custom border character.
    std::uint8_t customFrameCharacter = ' ';

    // Readable forms for tests and bug reports: the glyphs of a row (UTF-8; the further
    // columns of a glyph add nothing), and the attributes of a row as two hex digits per
    // cell.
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
    // Before cell i is written over: the other cells of a glyph there become spaces, so that
    // no part of one is ever left alone.
    void releaseGlyph(int i);
    void blank(int i);
    std::uint16_t numberOf(std::string_view glyph);
    void compactGlyphs();

    CellGrid grid_{};
    // The number of each glyph in grid_.glyphs, so that a character used again takes none.
    std::unordered_map<std::string, std::uint16_t> glyphNumbers_;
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
