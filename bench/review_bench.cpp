// The spaced review's speed, each figure against a baseline measured in the same run,
// alternately:
// - versekit --review: from the title's key to the first card on screen, with 1,000 cards
//   in ten packs and a history of 100,000 and of 10,000 lines, against the plain program's
//   title key to the main menu in the same folder (budgets 100 ms and 20 ms);
// - versekit-pack due and stats over 1,000,000 history lines, against an awk script that
//   groups the same lines by fingerprint (budget 2x).
// Prints medians and ratios; exits 1 when a figure is over budget.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/grade_history.h"
#include "pty_terminal.h"
#include "records/pack_record.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using vk::e2e::PtyTerminal;

constexpr int kPacks = 10;
constexpr int kCardsPerPack = 100;
constexpr int kRuns = 9;
constexpr auto kQuiet = std::chrono::milliseconds(60);

double millisecondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string packName(int pack) {
    return "PACK" + std::to_string(pack) + ".PAK";
}

std::string cardRecord(int pack, int card) {
    const std::string reference = "P" + std::to_string(pack) + " C" + std::to_string(card);
    return vk::buildRecord(reference, {"The verse of " + reference + ", as it would be learned",
                                       "by heart one line after another", "", "", "", "KJV"});
}

// Ten packs of a hundred cards.
void writePacks(const fs::path& folder) {
    for (int p = 1; p <= kPacks; ++p) {
        std::ofstream out(folder / packName(p), std::ios::binary);
        for (int c = 1; c <= kCardsPerPack; ++c) out << cardRecord(p, c);
    }
}

// `lines` grades of these cards in time order, ending now: about three a card and day, each
// day's cards in both directions, most of them correct.
void writeHistory(const fs::path& file, const fs::path& packs, long lines) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << vk::kHistoryHeader << "\n";
    std::mt19937 random(7);
    const std::time_t now = std::time(nullptr);
    const std::time_t start = now - static_cast<std::time_t>(lines / 600 + 1) * 86400;
    vk::GradeEvent e;
    for (long i = 0; i < lines; ++i) {
        const int pack = static_cast<int>(random() % kPacks) + 1;
        const int card = static_cast<int>(random() % kCardsPerPack) + 1;
        e.time = start + static_cast<std::time_t>((now - start) * i / lines);
        e.pack = (packs / packName(pack)).string();
        e.card = card;
        const std::string record = cardRecord(pack, card);
        e.fingerprint = vk::cardFingerprint(record);
        e.reference = "P" + std::to_string(pack) + " C" + std::to_string(card);
        e.direction = i % 2 ? vk::Direction::VerseToReference : vk::Direction::ReferenceToVerse;
        e.kind = random() % 10 == 0 ? vk::GradeKind::Retest : vk::GradeKind::Drill;
        e.grade = random() % 5 == 0 ? vk::Grade::Missed : vk::Grade::Correct;
        out << vk::historyLine(e);
    }
}

// The wall time of a command run to its end, its output thrown away.
double timedRun(const std::vector<std::string>& command, const fs::path& folder) {
    const auto begin = Steady::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto end = Steady::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " " + command[1] + " failed");
    return millisecondsBetween(begin, end);
}

// From the title's key to the last byte of the screen that follows.
double titleKeyToScreen(const fs::path& folder, const std::vector<std::string>& arguments, int row,
                        int column, const std::string& text) {
    PtyTerminal term;
    term.start(VERSEKIT_BINARY, folder.string(),
               {"XDG_STATE_HOME=" + (folder / "state").string(), "VERSEKIT_HISTORY=off"},
               arguments);
    if (!term.waitForText(25, 30, "Press Any Key to Continue"))
        throw std::runtime_error("no title:\n" + term.dump());
    term.waitUntil([&] { return Steady::now() - term.lastOutputAt() >= kQuiet; });
    const std::size_t before = term.bytesRead();
    const auto start = Steady::now();
    term.send("x");
    const int length = static_cast<int>(text.size());
    term.waitUntil([&] {
        return term.bytesRead() != before && term.text(row, column, length) == text &&
               Steady::now() - term.lastOutputAt() >= kQuiet;
    });
    if (term.text(row, column, length) != text)
        throw std::runtime_error("not shown: " + text + "\n" + term.dump());
    const double ms = millisecondsBetween(start, term.lastOutputAt());
    term.sendF1();
    term.waitExit();
    return ms;
}

struct Figure {
    std::string label;
    double baseline, ours, budget;
    bool absolute;  // the budget is in milliseconds, not a ratio
};

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "vk-review-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    std::vector<Figure> figures;
    try {
        for (long lines : {100000L, 10000L}) {
            const fs::path folder = root / std::to_string(lines);
            fs::create_directories(folder);
            writePacks(folder);
            writeHistory(folder / "state" / "versekit" / "history.tsv", fs::canonical(folder),
                         lines);
            std::vector<double> review, menu;
            for (int run = 0; run < kRuns; ++run) {
                menu.push_back(titleKeyToScreen(folder, {}, 25, 32, "Press Your Selection"));
                review.push_back(titleKeyToScreen(folder, {"--review"}, 19, 15,
                                                  "        SAY VERSE AND REFERENCE OUTLOUD"));
            }
            figures.push_back(
                {"title key to first review card, " + std::to_string(lines) + " lines (ms)",
                 median(menu), median(review), lines > 10000 ? 100.0 : 20.0, true});
        }

        const fs::path folder = root / "million";
        fs::create_directories(folder);
        writePacks(folder);
        const fs::path history = folder / "history.tsv";
        writeHistory(history, fs::canonical(folder), 1000000);
        std::vector<std::string> packs;
        for (int p = 1; p <= kPacks; ++p) packs.push_back(packName(p));
        auto tool = [&](std::vector<std::string> command) {
            command.insert(command.begin(), VERSEKIT_PACK_BINARY);
            command.insert(command.end(), packs.begin(), packs.end());
            for (const char* a : {"--history", "history.tsv"}) command.push_back(a);
            return command;
        };
        const std::vector<std::string> due = tool({"due", "--force", "-o", "OUT.PAK"});
        const std::vector<std::string> stats = tool({"stats", "--cards"});
        const std::vector<std::string> awk = {
            "awk", "-F\t",
            "NR > 1 { n[$4]++; last[$4] = $1 } END { for (f in n) print f, n[f], last[f] }",
            "history.tsv"};
        timedRun(awk, folder);  // the file into the page cache
        std::vector<double> grouped, dueTimes, statsTimes, dueRatios, statsRatios;
        for (int run = 0; run < kRuns; ++run) {
            const double a = timedRun(awk, folder);
            const double d = timedRun(due, folder);
            const double s = timedRun(stats, folder);
            grouped.push_back(a);
            dueTimes.push_back(d);
            statsTimes.push_back(s);
            dueRatios.push_back(d / a);
            statsRatios.push_back(s / a);
        }
        figures.push_back(
            {"due over 1,000,000 lines (ms)", median(grouped), median(dueTimes), 2.0, false});
        figures.push_back(
            {"stats over 1,000,000 lines (ms)", median(grouped), median(statsTimes), 2.0, false});
        std::printf(
            "%d runs each, alternating; medians (ratios: the median of the pairs' for "
            "due and stats: %.2f, %.2f)\n\n",
            kRuns, median(dueRatios), median(statsRatios));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fs::remove_all(root);
        return 2;
    }
    std::printf("%-48s %10s %10s %7s  %s\n", "figure", "baseline", "ours", "ratio", "budget");
    bool within = true;
    for (const Figure& f : figures) {
        const double ratio = f.ours / f.baseline;
        const bool ok = f.absolute ? f.ours <= f.budget : ratio <= f.budget;
        within = within && ok;
        char budget[32];
        std::snprintf(budget, sizeof budget, f.absolute ? "<= %.0f ms" : "<= %.1fx", f.budget);
        std::printf("%-48s %10.2f %10.2f %7.2f  %s %s\n", f.label.c_str(), f.baseline, f.ours,
                    ratio, budget, ok ? "ok" : "OVER");
    }
    std::printf(
        "\nbaselines: the plain program's title key to the main menu; awk grouping the "
        "lines by fingerprint\n");
    fs::remove_all(root);
    return within ? 0 : 1;
}
