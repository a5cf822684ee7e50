#pragma once
#include <memory>

#include "platform/console.h"

namespace vk {

// The real terminal through ncursesw. A 25x80 pad is both canvas and input window, so
// reading a key never repaints a half-drawn frame.
class NcursesConsole : public Console {
  public:
    // Throws std::runtime_error when the terminal cannot be used.
    NcursesConsole();
    ~NcursesConsole() override;
    void present(const CellGrid& cells, CursorState cursor) override;
    std::string readKey(std::optional<Micros> timeout) override;
    bool keyUnseen() const override;
    void bell() override;
    bool quitRequested() const override;
    // Whether the terminal went away (its input ended) rather than the user leaving.
    bool inputClosed() const;
    // Leaves curses mode and writes the last frame on the normal screen, so that it
    // stays visible after the program has ended.
    void finish(bool keepLastFrame);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vk
