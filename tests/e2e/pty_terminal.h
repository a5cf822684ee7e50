#pragma once
// The real program in a pseudo-terminal, its output read by libvterm as a terminal would.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vk::e2e {

class PtyTerminal {
  public:
    PtyTerminal(int rows = 25, int columns = 80);
    ~PtyTerminal();

    // Starts `program` in `directory` (also its HOME) with TERM and the extra variables
    // given, and the arguments given.
    void start(const std::string& program, const std::string& directory,
               const std::vector<std::string>& environment = {},
               const std::vector<std::string>& arguments = {});
    void send(const std::string& bytes);
    // Pastes the text as the terminal does: marked as a paste when the program turned
    // bracketed paste mode on, as plain bytes otherwise.
    void sendPaste(const std::string& text);
    void sendF1();
    void sendFunctionKey(int n);  // F1..F12 as the terminal sends them
    void sendPageDown();
    void sendPageUp();
    // Reads output until `done` holds or the time runs out; false on time-out.
    bool waitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    bool waitForText(int row, int column, const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // Waits for the program to end; returns its exit status or -1 on time-out.
    int waitExit(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    void signal(int signo);
    // Resizes the terminal as a window manager would: the program gets SIGWINCH.
    void resize(int rows, int columns);

    // 1-based, UTF-8: a character with its marks, nothing for the right half of a wide one.
    std::string row(int r) const;
    std::string text(int r, int column, int length) const;
    // Columns the cell's character takes: 2 for a wide one, 0 for its right half.
    int width(int r, int column) const;
    int foreground(int r, int column) const;  // ANSI index, -1 when default
    int background(int r, int column) const;
    struct Position {
        int row, column;
    };
    Position cursor() const;
    bool altScreen() const { return altScreen_; }
    termios modes() const;
    const termios& initialModes() const { return initialModes_; }
    std::string dump() const;
    // Every cell's character and colours and the cursor: equal snapshots look the same.
    std::string snapshot() const;
    pid_t pid() const { return child_; }
    std::size_t bytesRead() const { return bytesRead_; }
    // Every byte the program wrote to the terminal.
    const std::string& output() const { return output_; }
    // When the last output arrived, before the terminal took it in.
    std::chrono::steady_clock::time_point lastOutputAt() const { return lastOutputAt_; }

  private:
    void pump(int timeoutMs);
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t child_ = -1;
    bool exited_ = false;
    int status_ = 0;
    bool altScreen_ = false;
    termios initialModes_{};
    int rows_, columns_;
    std::size_t bytesRead_ = 0;
    std::string output_;
    std::chrono::steady_clock::time_point lastOutputAt_{};
};

}  // namespace vk::e2e
