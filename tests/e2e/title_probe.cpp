// Starts a versekit binary (an installed one) in a pseudo-terminal, goes from its title
// screen to the main menu and out: exit 0 when it all shows as it should.
#include <cstdio>
#include <string>

#include "pty_terminal.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vk_title_probe VERSEKIT FOLDER\n");
        return 2;
    }
    vk::e2e::PtyTerminal term;
    term.start(argv[1], argv[2]);
    bool ok = term.waitForText(25, 30, "Press Any Key to Continue");
    if (ok) {
        term.send("x");
        ok = term.waitForText(25, 32, "Press Your Selection");
    }
    if (ok) {
        term.send("6");
        ok = term.waitExit() == 0;
    }
    if (!ok) std::fprintf(stderr, "vk_title_probe: the screen was:\n%s", term.dump().c_str());
    return ok ? 0 : 1;
}
