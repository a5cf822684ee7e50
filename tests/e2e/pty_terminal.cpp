/*
 * Runs a program on a pseudo-terminal and feeds what it writes to a libvterm screen, which the
 * query methods then read. Output moves only inside pump(), which waitUntil() and waitExit() call,
 * so the screen stands still between waits. Input goes the other way through the master
 * descriptor, either as raw bytes or as key sequences libvterm produces. start() must come before
 * any sending or waiting, since it opens that descriptor and creates the child.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstring>
#include <stdexcept>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::e2e {

namespace {

// Also libvterm's output callback, so `user` is the address of the descriptor and is read afresh
// on each call. Short writes are continued; on an error the rest is dropped silently.
void writeToMaster(const char* bytes, size_t length, void* user) {
    int fd = *static_cast<int*>(user);
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_ALTSCREEN) *static_cast<bool*>(user) = value->boolean;
    return 1;
}

// One table for all terminals: libvterm keeps the pointer, so it needs static lifetime, and what
// differs per terminal travels in the user pointer.
VTermScreenCallbacks gCallbacks{};

}  // namespace

PtyTerminal::PtyTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    gCallbacks.settermprop = settermprop;
    // libvterm holds the address of altScreen_ from here on, so the object must stay where it was
    // built.
    vterm_screen_set_callbacks(screen_, &gCallbacks, &altScreen_);
    vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
    // After waitExit() has reaped the child its pid may belong to another process, hence the check
    // on exited_.
    if (child_ > 0 && !exited_) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
}

void PtyTerminal::start(const std::string& program, const std::string& directory,
                        const std::vector<std::string>& environment,
                        const std::vector<std::string>& arguments) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    // The modes a fresh terminal has, given explicitly so that they can be compared with
    // those the program leaves behind.
    int probeMaster = -1, probeSlave = -1;
    if (::openpty(&probeMaster, &probeSlave, nullptr, nullptr, nullptr) == 0) {
        ::tcgetattr(probeSlave, &initialModes_);
        ::close(probeMaster);
        ::close(probeSlave);
    }
    // Made before the fork: the child only execs.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null.
    argv.push_back(nullptr);
    // The size is set before the program runs, so its first query already sees rows_ and columns_.
    child_ = ::forkpty(&master_, nullptr, &initialModes_, &size);
    if (child_ < 0) throw std::runtime_error("forkpty failed");
    if (child_ == 0) {
        // A directory that can't be entered shows up in waitExit() as 126, a failed exec as 127.
        // _exit keeps the child from running the parent's exit handlers.
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        // Nothing the program may keep for its user lands in the real home.
        ::setenv("HOME", directory.c_str(), 1);
        ::setenv("XDG_STATE_HOME", (directory + "/.state").c_str(), 1);
        // Applied last so that the caller wins: a given XDG_STATE_HOME replaces the one set above.
        // putenv keeps the pointer itself, which holds good until execv.
        for (const auto& e : environment) ::putenv(const_cast<char*>(e.c_str()));
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    vterm_output_set_callback(vt_, writeToMaster, &master_);
}

void PtyTerminal::send(const std::string& bytes) {
    writeToMaster(bytes.data(), bytes.size(), &master_);
}

// libvterm knows the paste mode only from output already pumped, so wait for the program to turn
// it on first.
void PtyTerminal::sendPaste(const std::string& text) {
    vterm_keyboard_start_paste(vt_);
    send(text);
    vterm_keyboard_end_paste(vt_);
}

void PtyTerminal::sendF1() {
    sendFunctionKey(1);
}
void PtyTerminal::sendFunctionKey(int n) {
    vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), VTERM_MOD_NONE);
}
void PtyTerminal::sendPageDown() {
    vterm_keyboard_key(vt_, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE);
}
void PtyTerminal::sendPageUp() {
    vterm_keyboard_key(vt_, VTERM_KEY_PAGEUP, VTERM_MOD_NONE);
}

// Does at most one read. Once the program's side is closed, Linux fails the read with EIO, which
// counts as no output.
void PtyTerminal::pump(int timeoutMs) {
    pollfd in{master_, POLLIN, 0};
    if (::poll(&in, 1, timeoutMs) <= 0) return;
    char buffer[8192];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    lastOutputAt_ = std::chrono::steady_clock::now();
    bytesRead_ += static_cast<std::size_t>(n);
    output_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
}

bool PtyTerminal::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(20);
    }
    return true;
}

bool PtyTerminal::waitForText(int r, int column, const std::string& wanted,
                              std::chrono::milliseconds limit) {
    // Measured in screen columns, not bytes: "café" is five bytes but four columns. Blank cells
    // read as spaces, so waiting for spaces waits for a cleared area.
    const int columns = unicode::columnWidth(wanted);
    return waitUntil([&] { return text(r, column, columns) == wanted; }, limit);
}

int PtyTerminal::waitExit(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exited_) {
        pid_t r = ::waitpid(child_, &status_, WNOHANG);
        if (r == child_) {
            exited_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        // Keeps draining while waiting; a program blocked on a full terminal buffer could never
        // exit.
        pump(20);
    }
    for (int i = 0; i < 10; ++i) pump(10);  // what was written just before the end
    // An end by signal follows the shell's convention: SIGTERM, 15, gives 143.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

void PtyTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // The screen changes size before the program is told, so its redraw is laid out at the new
    // size.
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::signal(int signo) {
    ::kill(child_, signo);
}

namespace {

// libvterm's mark for the right half of a wide character.
constexpr std::uint32_t kContinuation = static_cast<std::uint32_t>(-1);

}  // namespace

std::string PtyTerminal::text(int r, int column, int length) const {
    std::string out;
    // Clipped at the right edge: column 75 with length 10 on 80 columns reads 75 to 80.
    for (int c = column; c < column + length && c <= columns_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
        if (cell.chars[0] == kContinuation) continue;
        if (cell.chars[0] == 0) out += ' ';
        // A character and the marks drawn over it.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
            vk::utf8::append(out, cell.chars[i]);
    }
    return out;
}

int PtyTerminal::width(int r, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, column - 1}, &cell);
    return cell.chars[0] == kContinuation ? 0 : cell.width;
}

std::string PtyTerminal::row(int r) const {
    return text(r, 1, columns_);
}

int PtyTerminal::foreground(int r, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, column - 1}, &cell);
    // -1 covers direct RGB colours as well as the default.
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
    return cell.fg.indexed.idx;
}

int PtyTerminal::background(int r, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, column - 1}, &cell);
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
    return cell.bg.indexed.idx;
}

PtyTerminal::Position PtyTerminal::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
}

// On Linux, asking the master returns the modes of the program's side.
termios PtyTerminal::modes() const {
    termios t{};
    ::tcgetattr(master_, &t);
    return t;
}

std::string PtyTerminal::dump() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) out += row(r) + "\n";
    return out;
}

std::string PtyTerminal::snapshot() const {
    std::string out;
    out.reserve(static_cast<std::size_t>(rows_ * columns_) * 8);
    auto add = [&out](std::uint32_t value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            add(cell.chars[0]);
            // 0x100 lies just past the largest palette index, 255, so it can't be mistaken for
            // one.
            add(VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : 0x100u);
            add(VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : 0x100u);
            // Bold is bit 0 and reverse bit 1, so both together give 3.
            add(cell.attrs.bold | cell.attrs.reverse << 1);
        }
    }
    const Position at = cursor();
    // Row 25, column 80 becomes 25080; positions stay distinct while columns number under 1000.
    add(static_cast<std::uint32_t>(at.row * 1000 + at.column));
    return out;
}

}  // namespace vk::e2e
