#pragma once
// The operating-system facing interfaces: terminal, clock and tone device.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// What a cell holds besides its colours: a code page 437 character (every classic text and
// screen), a glyph, that is a Unicode character with its marks (the texts of a Unicode pack),
// or a further column of the glyph to its left, which takes as many as the terminal gives its
// characters (a wide character two, "रो" two, "한" two).
inline constexpr std::uint16_t kCodePageCell = 0;
inline constexpr std::uint16_t kWideContinuation = 0xFFFF;

// A cell as every classic screen has it, two bytes; its glyph, if any, is the grid's.
struct Cell {
    std::uint8_t code = ' ';        // code page 437, in a code page cell
    std::uint8_t attribute = 0x07;  // ColorAttribute
    bool operator==(const Cell&) const = default;
};

// The 25x80 cells, and the Unicode characters on them. A classic screen never writes a glyph,
// and its cells stay two bytes each: the glyph numbers are made when the first is written.
struct CellGrid {
    std::array<Cell, kRows * kColumns> cells{};
    // Per cell: kCodePageCell, kWideContinuation, or glyph n (from 1); empty while every cell
    // is a code page cell.
    std::vector<std::uint16_t> glyphNumbers;
    // Glyph n is glyphs[n - 1]: one character with the marks that follow it, in UTF-8, as wide
    // as the continuations after its cell make it.
    std::vector<std::string> glyphs;

    Cell& operator[](std::size_t i) { return cells[i]; }
    const Cell& operator[](std::size_t i) const { return cells[i]; }
    static constexpr std::size_t size() { return kRows * kColumns; }
    std::uint16_t glyphOf(std::size_t i) const {
        return glyphNumbers.empty() ? kCodePageCell : glyphNumbers[i];
    }
    bool isContinuation(std::size_t i) const { return glyphOf(i) == kWideContinuation; }
    // The Unicode text of cell i, a glyph's first; empty for any other cell.
    std::string_view glyphText(std::size_t i) const {
        const std::uint16_t glyph = glyphOf(i);
        if (glyph == kCodePageCell || glyph == kWideContinuation) return {};
        return glyphs[glyph - 1u];
    }
};

struct CursorState {
    int row = 1;  // 1-based
    int column = 1;
    bool visible = false;
};

using Micros = std::chrono::microseconds;

// A key press is delivered as its key text: one code page 437 character, or code 0
// followed by the scan code for extended keys.
class Console {
  public:
    virtual ~Console() = default;
    // Shows the cells and the cursor; called only when the program is about to wait.
    virtual void present(const CellGrid& cells, CursorState cursor) = 0;
    // Waits up to `timeout` (forever when empty) for one key press and returns its key
    // text, or an empty text when none arrived or a quit was requested.
    virtual std::string readKey(std::optional<Micros> timeout) = 0;
    // Whether the key readKey returned last was typed while the screen could not be seen
    // (a terminal too small for it shows a notice instead).
    virtual bool keyUnseen() const { return false; }
    virtual void bell() = 0;
    // A termination request from outside (hang-up, SIGTERM, ...).
    virtual bool quitRequested() const { return false; }
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual int secondsOfMinute() = 0;  // 0..59, of the time of day
    virtual Micros now() = 0;           // monotonic
};

class ToneDevice {
  public:
    virtual ~ToneDevice() = default;
    // Starts a square wave at once and returns; it stops by itself after `length`.
    virtual void start(double hertz, Micros length) = 0;
    virtual void stop() = 0;
    // Called when the program is about to wait, after the screen is up to date: a moment
    // for work that must not hold up a frame.
    virtual void service() {}
};

}  // namespace vk
