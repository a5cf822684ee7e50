// Verse Keeper: learn scripture verses by heart with packs of cards.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>

#include "platform/alsa_tones.h"
#include "platform/cups_printer.h"
#include "platform/ncurses_console.h"
#include "platform/system_clock.h"
#include "platform/terminal_guard.h"
#include "shell/shell.h"

int main() {
    // Only the character set matters: the other categories would cost a dozen file reads.
    std::setlocale(LC_CTYPE, "");
    vk::terminalGuard::install();
    try {
        vk::NcursesConsole console;
        vk::SystemClock clock;
        vk::AlsaTones tones;
        vk::CupsPrinter printer;
        vk::Ui ui(console, clock, tones);
        vk::App app(ui, printer);
        try {
            vk::startProgram(app);
        } catch (...) {
            console.finish(false);
            throw;
        }
        console.finish(app.keepLastFrame);
        int signal = vk::terminalGuard::quitSignal();
        if (signal == 0 && console.inputClosed()) signal = SIGHUP;  // the terminal hung up
        return signal ? 128 + signal : app.exitStatus;
    } catch (const std::exception& e) {
        vk::terminalGuard::restoreModes();
        std::fprintf(stderr, "versekit: %s\n", e.what());
        return 1;
    }
}
