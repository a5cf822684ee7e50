#include "platform/ncurses_console.h"

#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

#define NCURSES_WIDECHAR 1
#include <ncurses.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/key_decoder.h"
#include "formats/key_text.h"
#include "platform/locale.h"
#include "platform/terminal_guard.h"
#include "text/cp437.h"
#include "text/size_notice.h"
#include "text/terminal_width.h"
#include "text/utf8.h"

namespace vk {
namespace {

// CGA colour order to ANSI colour order (brown is ANSI yellow).
constexpr short kCgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

using Steady = std::chrono::steady_clock;

constexpr const char* kUnusableTerminal = "cannot use this terminal (is TERM set correctly?)";

// How long a lone Esc waits for the rest of a sequence: instant to a person, long enough
// for the bytes of one key press to arrive together locally.
constexpr auto kEscDelay = std::chrono::milliseconds(25);
// How long a paste waits for the rest of its text before it is taken as it stands: a long
// paste over a network may come in pieces a round trip apart, and what came after the pause
// would be read as keys.
constexpr auto kPasteDelay = std::chrono::milliseconds(1000);

// A mode's sequence, sent at once: the library sends its own output only when it draws.
void writeNow(const char* sequence) {
    std::fputs(sequence, stdout);
    std::fflush(stdout);
}

// A capability of the terminal's description, or nothing.
const char* terminfoString(const char* name) {
    const char* value = tigetstr(name);
    return value && value != reinterpret_cast<char*>(-1) && value[0] ? value : nullptr;
}

// The key strings of the terminal's description, for terminals whose keys the decoder
// does not know by itself.
std::vector<TerminalKey> terminfoKeys() {
    const std::pair<const char*, std::string> caps[] = {
        {"kf1", key::functionKey(1)}, {"kf2", key::functionKey(2)},
        {"kf3", key::functionKey(3)}, {"kf4", key::functionKey(4)},
        {"kf5", key::functionKey(5)}, {"kf6", key::functionKey(6)},
        {"kf7", key::functionKey(7)}, {"kf8", key::functionKey(8)},
        {"kf9", key::functionKey(9)}, {"kf10", key::functionKey(10)},
        {"kf11", key::kF11},          {"kf12", key::kF12},
        {"kcuu1", key::kUp},          {"kcud1", key::kDown},
        {"kcub1", key::kLeft},        {"kcuf1", key::kRight},
        {"khome", key::kHome},        {"kend", key::kEnd},
        {"kpp", key::kPgUp},          {"knp", key::kPgDn},
        {"kich1", key::kInsert},      {"kdch1", key::kDelete},
        {"kcbt", key::kShiftTab},     {"kb2", key::kCentre},
        {"ka1", key::kHome},          {"ka3", key::kPgUp},
        {"kc1", key::kEnd},           {"kc3", key::kPgDn},
        {"kent", key::kEnter},
    };
    std::vector<TerminalKey> keys;
    for (const auto& [name, keyText] : caps) {
        const char* sequence = terminfoString(name);
        if (sequence && sequence[0] == '\x1b') keys.push_back({sequence, keyText});
    }
    return keys;
}

chtype acsFor(std::uint8_t code) {
    switch (code) {
        case 0xB3:
        case 0xBA:
            return ACS_VLINE;
        case 0xC4:
        case 0xCD:
            return ACS_HLINE;
        case 0xDA:
        case 0xD5:
        case 0xD6:
        case 0xC9:
            return ACS_ULCORNER;
        case 0xBF:
        case 0xB8:
        case 0xB7:
        case 0xBB:
            return ACS_URCORNER;
        case 0xC0:
        case 0xD4:
        case 0xD3:
        case 0xC8:
            return ACS_LLCORNER;
        case 0xD9:
        case 0xBE:
        case 0xBD:
        case 0xBC:
            return ACS_LRCORNER;
        case 0xC3:
        case 0xC6:
        case 0xC7:
        case 0xCC:
            return ACS_LTEE;
        case 0xB4:
        case 0xB5:
        case 0xB6:
        case 0xB9:
            return ACS_RTEE;
        case 0xC2:
        case 0xD1:
        case 0xD2:
        case 0xCB:
            return ACS_TTEE;
        case 0xC1:
        case 0xCF:
        case 0xD0:
        case 0xCA:
            return ACS_BTEE;
        case 0xC5:
        case 0xD7:
        case 0xD8:
        case 0xCE:
            return ACS_PLUS;
        case 0xB0:
        case 0xB1:
        case 0xB2:
            return ACS_CKBOARD;
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
            return ACS_BLOCK;
        default:
            return static_cast<chtype>(static_cast<unsigned char>(cp437::asciiLookAlike(code)));
    }
}

// One element of a row as the terminal is given it: a character of its own columns with the
// marks drawn over it, as many as a cchar_t holds.
struct TerminalChar {
    wchar_t chars[CCHARW_MAX + 1] = {};
    int width = 1;
};

constexpr TerminalChar kSpace{{L' '}, 1};

// The elements of a glyph of `span` cells, one for each cell of the terminal that its text
// takes (unicode::terminalCellAt). ncurses places a character by the C library's width, so
// one whose width there is not the one the screen measured by goes out as U+FFFD and spaces,
// and what does not fit the span (a frame cut to the terminal) as spaces: the columns after
// the glyph stay where the cell screen has them.
template <typename Emit>
void forEachTerminalChar(std::string_view glyph, int span, Emit emit) {
    int used = 0;
    for (std::size_t offset = 0; offset < glyph.size();) {
        const unicode::TerminalCell cell = unicode::terminalCellAt(glyph, offset);
        if (used + cell.width > span) break;
        TerminalChar out;
        out.width = cell.width;
        std::size_t count = 0;
        for (std::size_t i = offset; i < offset + cell.length && count < CCHARW_MAX;) {
            const utf8::Decoded next = utf8::decodeNext(glyph.substr(i));
            const auto code = static_cast<wchar_t>(next.codePoint);
            // A mark the library does not draw over its character would be dropped there.
            if (count == 0 || ::wcwidth(code) == 0) out.chars[count++] = code;
            i += next.length;
        }
        if (::wcwidth(out.chars[0]) == cell.width) {
            emit(out);
        } else {
            emit(TerminalChar{{static_cast<wchar_t>(utf8::kReplacement)}, 1});
            for (int k = 1; k < cell.width; ++k) emit(kSpace);
        }
        used += cell.width;
        offset += cell.length;
    }
    for (; used < span; ++used) emit(kSpace);
}

// The cells glyph i of the grid takes: its own and its continuations.
int spanAt(const CellGrid& grid, std::size_t i) {
    const std::size_t rowEnd = i - i % kColumns + kColumns;
    std::size_t end = i + 1;
    while (end < rowEnd && grid.isContinuation(end)) ++end;
    return static_cast<int>(end - i);
}

std::string sgrFor(std::uint8_t attribute) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    int fgCode = (fg & 8 ? 90 : 30) + kCgaToAnsi[fg & 7];
    return "\x1b[0;" + std::to_string(fgCode) + ";" + std::to_string(40 + kCgaToAnsi[bg]) + "m";
}

}  // namespace

struct NcursesConsole::State {
    SCREEN* screen = nullptr;
    WINDOW* pad = nullptr;
    bool utf8 = false;
    bool sixteenColours = false;
    bool tooSmall = false;
    bool finished = false;
    CellGrid lastCells{};
    CursorState lastCursor{};
    bool havePresented = false;
    std::vector<TerminalKey> terminalKeys;
    std::string pending;                   // bytes from the terminal not yet decoded
    std::size_t unseenBytes = 0;           // how many of them came while the notice was shown
    std::optional<PasteInProgress> paste;  // a bracketed paste whose end has not come
    std::string endPasteMode;              // what turns bracketed paste mode off; empty if off
    bool lastKeyUnseen = false;
    Steady::time_point lastByte{};
    bool inputClosed = false;  // the terminal went away: treated as a hang-up
    sigset_t waitMask{};       // while waiting for input: the quit signals and resizes let in
    sigset_t quitSignals{};
    sigset_t savedMask{};

    short pairFor(std::uint8_t attribute) const {
        int fg = attribute & 0x0F;
        int bg = (attribute >> 4) & 0x07;
        if (sixteenColours) return static_cast<short>(1 + fg + 16 * bg);
        return static_cast<short>(1 + (fg & 7) + 8 * bg);
    }
    attr_t extraFor(std::uint8_t attribute) const {
        return (!sixteenColours && (attribute & 0x08)) ? A_BOLD : A_NORMAL;
    }

    void drawNotice() {
        werase(stdscr);
        const std::vector<std::string> lines = sizeNotice(LINES, COLS);
        for (std::size_t i = 0; i < lines.size(); ++i)
            mvwaddnstr(stdscr, static_cast<int>(i), 0, lines[i].c_str(), COLS);
        wnoutrefresh(stdscr);
        doupdate();
    }

    void measure() { tooSmall = LINES < kRows || COLS < kColumns; }

    void draw() {
        measure();
        if (tooSmall) {
            drawNotice();
            return;
        }
        for (int r = 0; r < kRows; ++r) {
            const Cell* cells = &lastCells[r * kColumns];
            if (utf8) {
                // A glyph's elements take its cells: a wide character is one element that
                // ncurses spreads over two columns, and its continuation adds none.
                cchar_t row[kColumns];
                int elements = 0;
                for (int c = 0; c < kColumns;) {
                    const std::size_t i = static_cast<std::size_t>(r * kColumns + c);
                    const Cell& cell = cells[c];
                    const attr_t extra = extraFor(cell.attribute);
                    const short pair = pairFor(cell.attribute);
                    const std::uint16_t glyph = lastCells.glyphOf(i);
                    if (glyph == kCodePageCell || glyph == kWideContinuation) {
                        // A continuation with no glyph before it, which the cell screen
                        // never leaves, would be a space.
                        const wchar_t code[2] = {
                            glyph == kCodePageCell
                                ? static_cast<wchar_t>(cp437::toUnicode(cell.code))
                                : L' ',
                            0};
                        setcchar(&row[elements++], code, extra, pair, nullptr);
                        ++c;
                        continue;
                    }
                    const int span = spanAt(lastCells, i);
                    forEachTerminalChar(lastCells.glyphText(i), span, [&](const TerminalChar& out) {
                        setcchar(&row[elements++], out.chars, extra, pair, nullptr);
                    });
                    c += span;
                }
                mvwadd_wchnstr(pad, r, 0, row, elements);
            } else {
                chtype row[kColumns + 1];
                for (int c = 0; c < kColumns; ++c) {
                    const Cell& cell = cells[c];
                    // Without UTF-8 a Unicode character shows as "?", its further columns
                    // blank.
                    const std::uint16_t glyph =
                        lastCells.glyphOf(static_cast<std::size_t>(r * kColumns + c));
                    const chtype shown = glyph == kCodePageCell       ? acsFor(cell.code)
                                         : glyph == kWideContinuation ? chtype{' '}
                                                                      : chtype{'?'};
                    row[c] = shown | extraFor(cell.attribute) |
                             static_cast<chtype>(COLOR_PAIR(pairFor(cell.attribute)));
                }
                row[kColumns] = 0;
                mvwaddchnstr(pad, r, 0, row, kColumns);
            }
        }
        int row = std::min(std::max(lastCursor.row, 1), kRows) - 1;
        int col = std::min(std::max(lastCursor.column, 1), kColumns) - 1;
        wmove(pad, row, col);
        curs_set(lastCursor.visible ? 1 : 0);
        pnoutrefresh(pad, 0, 0, 0, 0, kRows - 1, kColumns - 1);
        doupdate();
    }

    void resize() {
        winsize size{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
            resizeterm(size.ws_row, size.ws_col);
        measure();
        clearok(curscr, TRUE);
        if (havePresented) draw();
    }

    // Moves what the terminal has sent into `pending`, without waiting.
    void readAvailable() {
        while (!inputClosed) {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (::poll(&in, 1, 0) <= 0) return;
            char buffer[4096];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (got <= 0) {
                inputClosed = true;
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            if (tooSmall) unseenBytes = pending.size();
            lastByte = Steady::now();
            if (static_cast<std::size_t>(got) < sizeof buffer) return;
        }
    }

    // A quit signal that came while the program was not waiting is let in, so that its flag
    // is raised (and the exit status tells it) without waiting for the next key wait.
    void admitHeldQuit() {
        sigset_t held;
        if (::sigpending(&held) != 0) return;
        for (int signo : terminalGuard::kQuitSignals) {
            if (!sigismember(&held, signo)) continue;
            sigset_t before;
            pthread_sigmask(SIG_UNBLOCK, &quitSignals, &before);
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            return;
        }
    }

    // One key without waiting; handles resizes itself. What the terminal sent is taken in
    // before a resize is, so that keys typed at the notice count as unseen even when the
    // enlargement arrives with them.
    std::string readNow() {
        readAvailable();
        if (terminalGuard::takeResize()) resize();
        // Decoded where it stands and cut once: a paste is read a character at a time.
        std::size_t taken = 0;
        std::string keyText;
        while (taken < pending.size() || paste) {
            const bool paused = inputClosed || Steady::now() - lastByte >= pauseDelay();
            KeyDecoding decoded = decodeKey(std::string_view(pending).substr(taken), paused, utf8,
                                            terminalKeys, paste);
            if (decoded.needMore) break;
            taken += decoded.consumed;
            lastKeyUnseen = unseenBytes > 0;
            unseenBytes -= std::min(unseenBytes, decoded.consumed);
            if (!decoded.keyText.empty()) {
                keyText = std::move(decoded.keyText);
                break;
            }
        }
        pending.erase(0, taken);
        return keyText;
    }

    // How long the input must stay quiet before what it ends with is taken as it stands.
    Steady::duration pauseDelay() const { return paste ? kPasteDelay : kEscDelay; }
};

NcursesConsole::NcursesConsole() : state_(std::make_unique<State>()) {
    state_->utf8 = localeIsUtf8();
    state_->screen = newterm(nullptr, stdout, stdin);
    if (!state_->screen) throw std::runtime_error(kUnusableTerminal);
    set_term(state_->screen);
    // A terminal that cannot place the cursor (a dumb one) would show the screen as one
    // run of text: it is refused as an unknown one is.
    const char* cursorAddress = tigetstr("cup");
    if (!cursorAddress || cursorAddress == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(state_->screen);
        throw std::runtime_error(kUnusableTerminal);
    }
    raw();
    noecho();
    nonl();
    curs_set(0);
    // The screen is always brought fully up to date: keys typed ahead must not cut a
    // frame short.
    typeahead(-1);
    if (has_colors()) {
        start_color();
        state_->sixteenColours = COLORS >= 16 && COLOR_PAIRS >= 129;
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < (state_->sixteenColours ? 16 : 8); ++fg) {
                short ansiFg = static_cast<short>(kCgaToAnsi[fg & 7] + (fg & 8));
                auto attribute = static_cast<std::uint8_t>(fg | (bg << 4));
                init_pair(state_->pairFor(attribute), ansiFg, kCgaToAnsi[bg]);
            }
        }
    }
    // Keys are decoded from the terminal's bytes here, not by the library, so that every
    // sequence is taken whole, whatever the terminal.
    state_->terminalKeys = terminfoKeys();
    // The quit signals and resizes are let in only while waiting for input (by ppoll's
    // mask), so that one arriving just before a wait still ends it at once although the wait
    // has no time-out, and none cuts a write short. Threads started from here on inherit the
    // mask; those of platform/background_thread.h take no signal but the faults.
    sigemptyset(&state_->quitSignals);
    for (int signo : terminalGuard::kQuitSignals) sigaddset(&state_->quitSignals, signo);
    sigset_t waited = state_->quitSignals;
    sigaddset(&waited, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &waited, &state_->savedMask);
    state_->waitMask = state_->savedMask;
    sigdelset(&state_->waitMask, SIGWINCH);
    for (int signo : terminalGuard::kQuitSignals) sigdelset(&state_->waitMask, signo);
    state_->pad = newpad(kRows, kColumns);
    state_->measure();
    // Where the terminal has bracketed paste mode, a paste comes marked as one, so that its
    // text goes into a field as text and never acts as keys (Enter, or the "y" of a question).
    const char* startPasteMode = terminfoString("BE");
    const char* endPasteMode = terminfoString("BD");
    if (startPasteMode && endPasteMode) {
        state_->endPasteMode = endPasteMode;
        writeNow(startPasteMode);
    }
}

NcursesConsole::~NcursesConsole() {
    finish(false);
}

void NcursesConsole::present(const CellGrid& cells, CursorState cursor) {
    state_->lastCells = cells;
    state_->lastCursor = cursor;
    state_->havePresented = true;
    state_->draw();
}

std::string NcursesConsole::readKey(std::optional<Micros> timeout) {
    const auto start = Steady::now();
    while (true) {
        if (terminalGuard::quitRequested()) return {};
        std::string k = state_->readNow();
        if (!k.empty()) return k;
        if (state_->inputClosed) return {};
        // Without a time-out the wait ends only on input, a resize or a quit signal: no
        // wake-ups while nothing happens.
        std::optional<Micros> wait;
        if (timeout) {
            auto elapsed = std::chrono::duration_cast<Micros>(Steady::now() - start);
            if (elapsed >= *timeout) return {};
            wait = *timeout - elapsed;
        }
        if (!state_->pending.empty() || state_->paste) {
            // The start of a sequence or a paste: wait for the rest, or for the pause.
            const auto untilPaused = std::max(
                std::chrono::ceil<Micros>(state_->lastByte + state_->pauseDelay() - Steady::now()),
                Micros(1));
            wait = wait ? std::min(*wait, untilPaused) : untilPaused;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        timespec ts{};
        if (wait) {
            ts.tv_sec = static_cast<time_t>(wait->count() / 1000000);
            ts.tv_nsec = static_cast<long>((wait->count() % 1000000) * 1000);
        }
        ::ppoll(&in, 1, wait ? &ts : nullptr, &state_->waitMask);
    }
}

void NcursesConsole::bell() {
    ::beep();
}

bool NcursesConsole::keyUnseen() const {
    return state_->lastKeyUnseen;
}

bool NcursesConsole::quitRequested() const {
    if (!terminalGuard::quitRequested()) state_->admitHeldQuit();
    // Keys that arrived before the terminal went away are still served.
    return terminalGuard::quitRequested() || (state_->inputClosed && state_->pending.empty());
}

bool NcursesConsole::inputClosed() const {
    return state_->inputClosed;
}

void NcursesConsole::finish(bool keepLastFrame) {
    if (state_->finished) return;
    state_->finished = true;
    curs_set(1);
    if (!state_->endPasteMode.empty()) writeNow(state_->endPasteMode.c_str());
    endwin();
    if (keepLastFrame && state_->havePresented) {
        // Leaving the alternate screen erased the frame: draw it again on the normal one,
        // cut to the terminal, as rows wider than it would wrap.
        int rows = kRows;
        int columns = kColumns;
        winsize size{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = std::min(rows, static_cast<int>(size.ws_row));
            columns = std::min(columns, static_cast<int>(size.ws_col));
        }
        std::string out = "\x1b[H\x1b[2J";
        int lastAttribute = -1;
        for (int r = 0; r < rows; ++r) {
            if (r > 0) out += "\r\n";
            const CellGrid& grid = state_->lastCells;
            for (int c = 0; c < columns;) {
                const std::size_t i = static_cast<std::size_t>(r * kColumns + c);
                const Cell& cell = grid[i];
                if (cell.attribute != lastAttribute) {
                    out += sgrFor(cell.attribute);
                    lastAttribute = cell.attribute;
                }
                const std::uint16_t glyph = grid.glyphOf(i);
                if (glyph == kWideContinuation) {
                    out += ' ';
                    ++c;
                } else if (glyph != kCodePageCell) {
                    // A glyph that the cut leaves no room for would wrap.
                    const int span = std::min(spanAt(grid, i), columns - c);
                    if (state_->utf8) {
                        forEachTerminalChar(grid.glyphText(i), span, [&](const TerminalChar& t) {
                            for (std::size_t k = 0; k < CCHARW_MAX && t.chars[k] != 0; ++k)
                                utf8::append(out, static_cast<char32_t>(t.chars[k]));
                        });
                    } else {
                        out += '?';
                        out.append(static_cast<std::size_t>(span - 1), ' ');
                    }
                    c += span;
                } else {
                    if (state_->utf8)
                        out += cp437::toUtf8(
                            std::string(1, static_cast<char>(cell.code ? cell.code : ' ')));
                    else
                        out += cp437::asciiLookAlike(cell.code);
                    ++c;
                }
            }
        }
        out += "\x1b[0m\x1b[" + std::to_string(std::min(state_->lastCursor.row, rows)) + ";" +
               std::to_string(std::min(state_->lastCursor.column, columns)) + "H";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    terminalGuard::restoreModes();
    delscreen(state_->screen);
    pthread_sigmask(SIG_SETMASK, &state_->savedMask, nullptr);
}

}  // namespace vk
