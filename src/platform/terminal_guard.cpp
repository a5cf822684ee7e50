#include "platform/terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace vk::terminalGuard {
namespace {

volatile std::sig_atomic_t gQuitSignal = 0;
volatile std::sig_atomic_t gResized = 0;
termios gSavedModes{};
bool gHaveModes = false;

// Leave the alternate screen and bracketed paste mode, show the cursor, reset colours.
constexpr char kResetSequence[] = "\x1b[?1049l\x1b[?2004l\x1b[?25h\x1b[0m\r\n";

void onQuit(int signo) {
    gQuitSignal = signo;
}

void onResize(int) {
    gResized = 1;
}

void onCrash(int signo) {
    if (gHaveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
    ssize_t ignored = ::write(STDOUT_FILENO, kResetSequence, sizeof kResetSequence - 1);
    (void)ignored;
    std::signal(signo, SIG_DFL);
    std::raise(signo);
}

}  // namespace

void install() {
    if (::tcgetattr(STDIN_FILENO, &gSavedModes) == 0) gHaveModes = true;
    struct sigaction quit {};
    quit.sa_handler = onQuit;
    sigemptyset(&quit.sa_mask);
    quit.sa_flags = 0;  // no SA_RESTART: a blocking wait must notice the signal
    for (int s : kQuitSignals) ::sigaction(s, &quit, nullptr);
    // A resize must not cut short a write or a sync anywhere; the key wait notices it
    // because it unblocks the signal only while it waits (ppoll is never restarted), as it
    // does the quit signals.
    struct sigaction resize = quit;
    resize.sa_handler = onResize;
    resize.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &resize, nullptr);
    struct sigaction crash {};
    crash.sa_handler = onCrash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = static_cast<int>(SA_RESETHAND);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(s, &crash, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool quitRequested() {
    return gQuitSignal != 0;
}
int quitSignal() {
    return gQuitSignal;
}

bool takeResize() {
    if (!gResized) return false;
    gResized = 0;
    return true;
}

void restoreModes() {
    if (gHaveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
}

}  // namespace vk::terminalGuard
