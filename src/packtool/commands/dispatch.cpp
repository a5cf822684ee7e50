// versekit-pack's command line: the one command it names set up and run.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packtool/commands/commands.h"

namespace vk::packtool {
namespace {

// CLI11 takes a word that names no command for a stray argument and complains that a
// command is missing; the user wants to hear which word was not understood. --help and
// --version after it still answer.
std::optional<std::string> unknownCommand(const CLI::App& app, const CLI::ParseError& e) {
    if (e.get_exit_code() == 0 || !app.get_subcommands().empty()) return std::nullopt;
    const std::vector<std::string> rest = app.remaining();
    if (rest.empty() || rest.front().empty() || rest.front()[0] == '-') return std::nullopt;
    return rest.front();
}

int reportUnknownCommand(const std::string& name) {
    report("", "no command '" + name + "' (see " + kProgram + " --help)");
    return kUsage;
}

using SetUp = void (*)(CLI::App&, Context&);

// In the order --help lists them; help last, as it looks the others up by name.
constexpr std::pair<std::string_view, SetUp> kCommands[] = {
    {"import", setUpImport}, {"export", setUpExport}, {"check", setUpCheck},
    {"repair", setUpRepair}, {"list", setUpList},     {"split", setUpSplit},
    {"merge", setUpMerge},   {"delete", setUpDelete}, {"convert", setUpConvert},
    {"bibles", setUpBibles}, {"verses", setUpVerses}, {"due", setUpDue},
    {"stats", setUpStats},   {"fit", setUpFit},       {"help", setUpHelp},
};

// The command named on the command line: its first word that is no option (the program's
// own options take no values), or nothing when an option of the program's comes first.
std::string_view commandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.empty() || word[0] != '-') return word;
        if (word == "--help" || word == "-h") return {};
    }
    return {};
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    // Answered before anything is set up, as a plain C program would.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::puts("versekit-pack " VK_VERSION);
        return std::fflush(stdout) == 0 ? kDone : kRefused;
    }
    CLI::App app{
        "Make, mend and reshape Verse Keeper packs: files of 441-byte cards (*.PAK)\n"
        "or of 1,746-byte Unicode cards (*.PKU).",
        kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " VK_VERSION);
    app.require_subcommand(1);
    app.get_formatter()->column_width(26);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string(kProgram) + ": " + e.what() + "\nTry '" + kProgram + " --help'.\n";
    });
    app.footer(
        "Examples:\n"
        "  versekit-pack import -o ROMANS.PAK romans.txt\n"
        "  versekit-pack export -f crib ROMANS.PAK\n"
        "  versekit-pack verses --bible KJV \"John 3:16; Rom 6:23\" -o MEMORY.PAK\n"
        "  versekit-pack check *.PAK\n"
        "  versekit-pack due --force ROMANS.PAK PSALMS.PAK   (then drill DUE.PAK)\n"
        "'-' as a file is standard input or output. Exit status: 0 done, 1 refused or\n"
        "a fault found, 2 wrong usage.");

    // Only the command asked for is set up, when it is plain which one that is: setting
    // up all thirteen costs a command's start a third of its time. The program's help and
    // help, which name them all, and a word that names none, get them all.
    Context context;
    const std::string_view wanted = commandWord(argc, argv);
    bool found = false;
    for (const auto& [name, setUp] : kCommands) {
        if (name == wanted && name != "help") {
            setUp(app, context);
            found = true;
        }
    }
    if (!found)
        for (const auto& [name, setUp] : kCommands) setUp(app, context);

    // The chosen command runs inside parse, once its options are in.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (const auto name = unknownCommand(app, e)) return reportUnknownCommand(*name);
        const int code = app.exit(e);
        return code == 0 ? kDone : kUsage;
    } catch (const UnknownCommand& e) {
        return reportUnknownCommand(e.name);
    } catch (const UsageError& e) {
        report("", e.message);
        std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
        return kUsage;
    } catch (const std::bad_alloc&) {
        report(gFileInHand, "out of memory");
        return kRefused;
    }
    return context.status;
}

}  // namespace vk::packtool
