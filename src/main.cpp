// Verse Keeper: learn scripture verses by heart with packs of cards.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/alsa_tones.h"
#include "platform/cups_printer.h"
#include "platform/history_file.h"
#include "platform/locale.h"
#include "platform/ncurses_console.h"
#include "platform/standard_output.h"
#include "platform/system_clock.h"
#include "platform/terminal_guard.h"
#include "platform/utf8proc_library.h"
#include "program/answer_mode.h"
#include "review/daily_review.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

// Runs the program from its arguments to its exit status. The command line is settled first: a
// mistake in it, a request for help or one for the version ends the run before the terminal is
// touched. Otherwise the console, clock, tones and printer are built as locals of main and passed
// by reference into the Ui and the App, which startProgram then runs. The console is finished
// before anything is printed about the run, since messages belong on the ordinary screen. Both
// usage texts are plain literals, and the synopsis stands in each, so an option added to one must
// be added to the other.
constexpr const char* kUsage =
    "usage: versekit [--review [PACK...] [--direction ref|verse|both] [--new N]\n"
    "                 [--schedule fsrs|leitner] [--retention R]]\n"
    "                [--typed | --first-letters]\n"
    "       versekit --help | --version\n";

constexpr const char* kHelp =
    "usage: versekit [--review [PACK...] [--direction ref|verse|both] [--new N]\n"
    "                 [--schedule fsrs|leitner] [--retention R]]\n"
    "                [--typed | --first-letters]\n"
    "       versekit --help | --version\n"
    "\n"
    "Learn scripture verses by heart with packs of cards. Start it in the folder that\n"
    "holds your packs (*.PAK files, and *.PKU for other scripts): it takes the whole\n"
    "80x25 terminal, and the main menu leads to the drill, the retest of missed\n"
    "cards, printing and the editor.\n"
    "F1 leaves the program from most screens.\n"
    "F2 takes back the last grade, at the next question or the end box, in today's\n"
    "review and with --typed or --first-letters; between the review's two\n"
    "directions, Esc at the end box returns to the main menu, keeping the grades.\n"
    "\n"
    "  --review [PACK...]\n"
    "                   after the title, today's spaced review of the packs named\n"
    "                   (names, or shell patterns in quotes such as 'PS*.PKU' that\n"
    "                   the folder's packs are matched against), or of every pack\n"
    "                   in the folder: first the cards due reference to verse,\n"
    "                   then verse to reference, each card only in the directions\n"
    "                   it is due in (a new card in one on its first day); then\n"
    "                   the main menu. The tutorial's instruction cards are left\n"
    "                   out unless its pack is named alone\n"
    "  --direction D    with --review: ref (reference to verse), verse (verse to\n"
    "                   reference) or both (the default)\n"
    "  --new N          with --review: at most N new cards a day (default 10; 0 for\n"
    "                   none), those begun earlier that day included\n"
    "  --schedule S     with --review: fsrs (the default: each card asked when its\n"
    "                   predicted recall falls to the retention) or leitner (boxes\n"
    "                   of 1, 2, 4, 8, 16 and 32 days)\n"
    "  --retention R    with --review: the share of cards to recall when asked, from\n"
    "                   0.70 to 0.99 (default 0.90); higher asks more often\n"
    "  --typed          type every answer instead of saying it: the whole verse, or\n"
    "                   the reference; the program checks it word by word, marks on\n"
    "                   the card the words you missed and gives its verdict, which\n"
    "                   Enter takes and 1 or 2 overrule\n"
    "  --first-letters  type only the first letter of each word of the verse; each\n"
    "                   word shows as you go, marked when its letter was wrong\n"
    "                   (references are typed as with --typed)\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Sample packs: /usr/share/versekit/samples/ (copy them into your folder).\n"
    "Packs can also be made and checked from the command line: versekit-pack --help.\n"
    "\n"
    "Every grade is added to $XDG_STATE_HOME/versekit/history.tsv (by default\n"
    "~/.local/state/versekit/history.tsv; VERSEKIT_HISTORY=off keeps none); the\n"
    "review is scheduled from it, and 'versekit-pack stats' shows it;\n"
    "'versekit-pack fit' fits the schedule's parameters to it.\n";

}  // namespace

// Gives 2 for a mistake in the arguments and 1 when help cannot be written, the output is no
// usable screen or an exception ends the run. A run stopped by a signal gives 128 plus its number,
// any other the App's own status.
int main(int argc, char** argv) {
    // Arguments are answered before anything touches the screen.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The variant holds either a problem or a command line. `line` below refers into it, so it
    // must stay alive and unchanged until main returns.
    const auto parsed = vk::parseCommandLine(args);
    if (const auto* problem = std::get_if<vk::UsageProblem>(&parsed)) {
        std::fprintf(stderr, "versekit: %s\n%s", problem->message.c_str(), kUsage);
        return 2;
    }
    const vk::CommandLine& line = std::get<vk::CommandLine>(parsed);
    if (line.action != vk::CommandLine::Action::Run) {
        // The version text is joined from adjacent literals at compile time, so VK_VERSION must be
        // defined as a quoted string.
        std::fputs(
            line.action == vk::CommandLine::Action::Help ? kHelp : "versekit " VK_VERSION "\n",
            stdout);
        // Flushed here so that a failed write, to a full disk for instance, shows in the exit
        // status; left to the flush at exit, it would go unnoticed.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::optional<vk::review::DailyReviewRequest> review;
    if (line.review) {
        review.emplace();
        // The test is whether a number was given, not its value: "--new 0" still sets 0, and
        // without the option the request keeps its own default.
        if (line.newCards) review->newCards = *line.newCards;
        review->packs = line.packs;
        review->directions = line.directions;
        review->schedule = line.schedule;
        review->retention = line.retention;
    }
    // Checked before curses starts: it would draw into the void, or into a file, and wait for
    // keys on a keyboard it never put out of line mode.
    if (const char* problem = vk::screenOutputProblem()) {
        std::fprintf(stderr, "versekit: %s\n", problem);
        return 1;
    }
    // This and the next two steps come before the console is built: ncurses goes by the locale in
    // force when it starts.
    vk::adoptLocaleCharset();
    // Passes the function itself, not its result: nothing is loaded by this line.
    vk::unicode::setUtf8procLoader(vk::utf8procLibrary);
    vk::terminalGuard::install();
    try {
        // Locals are destroyed in reverse order, so the App goes before the history, the Ui and
        // the devices it was given. Keep each one declared ahead of whatever uses it.
        vk::NcursesConsole console;
        vk::SystemClock clock;
        vk::AlsaTones tones;
        vk::CupsPrinter printer;
        vk::Ui ui(console, clock, tones);
        // The grade history is the one thing kept besides the packs, and the user's to
        // turn off.
        std::optional<vk::HistoryFile> history;
        const char* historySetting = std::getenv("VERSEKIT_HISTORY");
        // Just the exact text "off" turns the history off; unset, empty or "OFF" all keep it.
        if (!historySetting || std::strcmp(historySetting, "off") != 0)
            history.emplace(
                vk::historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")).value_or(""));
        // A null pointer stands for no history. Otherwise the App points into the optional, which
        // must not be reset or filled again while the App lives.
        vk::App app(ui, printer, history ? &*history : nullptr);
        app.answerMode = line.answerMode;
        if (review) {
            // Read even when none is kept: the review goes by the grades given so far.
            review->historyPath =
                vk::historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")).value_or("");
            review->parametersPath =
                vk::fsrsParametersPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"))
                    .value_or("");
            // `review` still tests true after the move but its content is gone, so both paths are
            // set before it.
            app.review = std::move(review);
        }
        try {
            vk::startProgram(app);
        } catch (...) {
            // The console has to be finished here, while it still exists: the rethrow destroys it
            // on the way to the outer handler, which prints the message.
            console.finish(false);
            throw;
        }
        console.finish(app.keepLastFrame);
        if (history) {
            // Finished before failure() is asked, so that trouble in the last step is reported
            // too. A history that was not kept gives a message but leaves the exit status as it
            // is.
            history->finish();
            if (!history->failure().empty())
                std::fprintf(stderr, "versekit: the grade history was not kept: %s\n",
                             history->failure().c_str());
        }
        int signal = vk::terminalGuard::quitSignal();
        // A signal already recorded wins over closed input. SIGHUP is 1, so a hang-up gives 129,
        // as a shell would report it.
        if (signal == 0 && console.inputClosed()) signal = SIGHUP;  // the terminal hung up
        return signal ? 128 + signal : app.exitStatus;
    } catch (const std::exception& e) {
        // Also reached when building the console or another local throws, where the inner handler
        // never ran; the modes are put back before the message is printed.
        vk::terminalGuard::restoreModes();
        std::fprintf(stderr, "versekit: %s\n", e.what());
        return 1;
    }
}
