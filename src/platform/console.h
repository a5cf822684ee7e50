#pragma once
// The operating-system facing interfaces: terminal, clock and tone device.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vk {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
    std::uint8_t code = ' ';        // code page 437
    std::uint8_t attribute = 0x07;  // ColorAttribute
    bool operator==(const Cell&) const = default;
};

using CellGrid = std::array<Cell, kRows * kColumns>;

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
