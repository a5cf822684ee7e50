// Verse Keeper: learn scripture verses by heart with packs of cards.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/alsa_tones.h"
#include "platform/cups_printer.h"
#include "platform/history_file.h"
#include "platform/ncurses_console.h"
#include "platform/system_clock.h"
#include "platform/terminal_guard.h"
#include "program/answer_mode.h"
#include "review/daily_review.h"
#include "shell/shell.h"

namespace {

constexpr const char* kUsage =
    "usage: versekit [--review [--new N]] [--typed | --first-letters]\n"
    "       versekit --help | --version\n";

constexpr const char* kHelp =
    "usage: versekit [--review [--new N]] [--typed | --first-letters]\n"
    "       versekit --help | --version\n"
    "\n"
    "Learn scripture verses by heart with packs of cards. Start it in the folder that\n"
    "holds your packs (*.PAK files): it takes the whole 80x25 terminal, and the main\n"
    "menu leads to the drill, the retest of missed cards, printing and the editor.\n"
    "F1 leaves the program from most screens.\n"
    "\n"
    "  --review         after the title, today's spaced review of every pack in\n"
    "                   the folder: first the cards due reference to verse, then\n"
    "                   verse to reference, each card only in the directions it is\n"
    "                   due in; then the main menu\n"
    "  --new N          with --review: at most N new cards a day (default 10; 0 for\n"
    "                   none), those begun earlier that day included\n"
    "  --typed          type every answer instead of saying it: the whole verse, or\n"
    "                   the reference; the program checks it word by word, marks on\n"
    "                   the card the words you missed and gives its verdict, which\n"
    "                   Enter takes and 1 or 2 overrule\n"
    "  --first-letters  type only the first letter of each word of the verse; each\n"
    "                   word shows as you go, marked when its letter was wrong\n"
    "                   (references are typed as with --typed)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Sample packs: /usr/share/versekit/samples/ (copy them into your folder).\n"
    "Packs can also be made and checked from the command line: versekit-pack --help.\n"
    "\n"
    "Every grade is added to $XDG_STATE_HOME/versekit/history.tsv (by default\n"
    "~/.local/state/versekit/history.tsv; VERSEKIT_HISTORY=off keeps none); the\n"
    "review is scheduled from it, and 'versekit-pack stats' shows it.\n";

// The way the answers of the run are given: --typed or --first-letters, one of them at
// most. Takes the options it knows out of `args`; false on a usage error.
bool takeAnswerMode(std::vector<std::string>& args, vk::AnswerMode& mode) {
    bool chosen = false;
    for (auto it = args.begin(); it != args.end();) {
        if (*it != "--typed" && *it != "--first-letters") {
            ++it;
            continue;
        }
        if (chosen) return false;
        chosen = true;
        mode = *it == "--typed" ? vk::AnswerMode::Typed : vk::AnswerMode::FirstLetters;
        it = args.erase(it);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments are answered before anything touches the screen.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("versekit " VK_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::vector<std::string> args(argv + 1, argv + argc);

    // --review [--new N]: today's review after the title.
    std::optional<vk::review::DailyReviewRequest> review;
    {
        std::optional<std::size_t> newCards;
        bool wrong = false;
        for (auto arg = args.begin(); arg != args.end();) {
            if (*arg == "--review") {
                wrong = wrong || review.has_value();
                review.emplace();
                arg = args.erase(arg);
                continue;
            }
            std::string value;
            if (*arg == "--new") {
                arg = args.erase(arg);
                if (arg == args.end()) {
                    wrong = true;
                    break;
                }
                value = *arg;
            } else if (arg->rfind("--new=", 0) == 0) {
                value = arg->substr(6);
            } else {
                ++arg;
                continue;
            }
            const auto count = vk::review::parseNewCardCount(value);
            wrong = wrong || !count || newCards.has_value();
            newCards = count;
            arg = args.erase(arg);
        }
        if (wrong || (newCards && !review)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (review && newCards) review->newCards = *newCards;
    }

    vk::AnswerMode answerMode = vk::AnswerMode::Spoken;
    if (!takeAnswerMode(args, answerMode) || !args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Only the character set matters: the other categories would cost a dozen file reads.
    std::setlocale(LC_CTYPE, "");
    vk::terminalGuard::install();
    try {
        vk::NcursesConsole console;
        vk::SystemClock clock;
        vk::AlsaTones tones;
        vk::CupsPrinter printer;
        vk::Ui ui(console, clock, tones);
        // The grade history is the one thing kept besides the packs, and the user's to
        // turn off.
        std::optional<vk::HistoryFile> history;
        const char* historySetting = std::getenv("VERSEKIT_HISTORY");
        if (!historySetting || std::strcmp(historySetting, "off") != 0)
            history.emplace(
                vk::historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")).value_or(""));
        vk::App app(ui, printer, history ? &*history : nullptr);
        app.answerMode = answerMode;
        if (review) {
            // Read even when none is kept: the review goes by the grades given so far.
            review->historyPath =
                vk::historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")).value_or("");
            app.review = std::move(review);
        }
        try {
            vk::startProgram(app);
        } catch (...) {
            console.finish(false);
            throw;
        }
        console.finish(app.keepLastFrame);
        if (history) {
            history->finish();
            if (!history->failure().empty())
                std::fprintf(stderr, "versekit: the grade history was not kept: %s\n",
                             history->failure().c_str());
        }
        int signal = vk::terminalGuard::quitSignal();
        if (signal == 0 && console.inputClosed()) signal = SIGHUP;  // the terminal hung up
        return signal ? 128 + signal : app.exitStatus;
    } catch (const std::exception& e) {
        vk::terminalGuard::restoreModes();
        std::fprintf(stderr, "versekit: %s\n", e.what());
        return 1;
    }
}
