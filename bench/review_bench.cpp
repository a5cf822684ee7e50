// The spaced review's speed, each figure against a baseline measured in the same run,
// alternately, under FSRS (the default) and under Leitner's boxes:
// - versekit --review: from the title's key to the first card on screen, with 1,000 cards
//   in ten packs and a history of 100,000 and of 10,000 lines, against the plain program's
//   title key to the main menu in the same folder (budgets 100 ms and 20 ms);
// - versekit-pack due and stats over 1,000,000 history lines, against an awk script that
//   groups the same lines by fingerprint (budget 2x);
// - the peak memory (VmHWM) of all three over 1,000,000 lines, against the same command over
//   a history of its header alone, which holds the cards' own state and nothing of the
//   lines (budget 4 MiB more), with awk's peak beside it;
// - the peak memory of versekit --review with a sparse pack of 20 GiB and a pack of 132 MB
//   beside the ten packs, against the ten packs alone (budget 4 MiB more): a drill holds a
//   pack's first 120 cards, and the review reads no more of a pack than that.
// Prints medians and ratios; exits 1 when a figure is over budget.
// Usage: vk_review_bench [--versekit BINARY] [--versekit-pack BINARY] (another build, an
// older one, say, measured by the same rules)
#include <fcntl.h>
#include <sys/resource.h>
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
constexpr double kMemoryBudgetMib = 4;
constexpr int kRunawayMib = 1024;

std::string gVersekit = VERSEKIT_BINARY;
std::string gVersekitPack = VERSEKIT_PACK_BINARY;

double millisecondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Sorts its own copy, so the caller's samples keep their run order. Nine values give index 4, the
// fifth smallest; an even count would give the upper of the two middle ones. The list must not be
// empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string packName(int pack) {
    return "PACK" + std::to_string(pack) + ".PAK";
}

// The same numbers give the same bytes each time. writeHistory relies on this: it rebuilds a
// record here instead of reading the pack, and its fingerprint still fits the card that writePacks
// wrote.
std::string cardRecord(int pack, int card) {
    const std::string reference = "P" + std::to_string(pack) + " C" + std::to_string(card);
    return vk::buildRecord(reference, {"The verse of " + reference + ", as it would be learned",
                                       "by heart one line after another", "", "", "", "KJV"});
}

// Ten packs of a hundred cards.
void writePacks(const fs::path& folder) {
    // Packs and cards count from 1, as the draws in writeHistory do; both must cover the same
    // range, or history lines would name cards that no pack holds.
    for (int p = 1; p <= kPacks; ++p) {
        std::ofstream out(folder / packName(p), std::ios::binary);
        for (int c = 1; c <= kCardsPerPack; ++c) out << cardRecord(p, c);
    }
}

// Beside the ten packs: a pack of 20 GiB that holds no data and costs the disk nothing, and
// one of 300,000 cards (132 MB).
void writeHugePacks(const fs::path& folder) {
    { std::ofstream(folder / "SPARSE.PAK"); }
    fs::resize_file(folder / "SPARSE.PAK", std::uintmax_t{20} << 30);
    std::ofstream out(folder / "LARGE.PAK", std::ios::binary);
    for (int c = 1; c <= 300000; ++c) out << cardRecord(0, c);
}

// `lines` grades of these cards in time order, ending now: about three a card and day, each
// day's cards in both directions, most of them correct. No lines: the header alone.
void writeHistory(const fs::path& file, const fs::path& packs, long lines) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << vk::kHistoryHeader << "\n";
    if (lines == 0) return;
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

struct Run {
    double milliseconds;
    double peakMib;  // the highest resident memory the process had
};

// A command run to its end, its output thrown away.
Run timedRun(const std::vector<std::string>& command, const fs::path& folder) {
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
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const auto end = Steady::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " " + command[1] + " failed");
    return {millisecondsBetween(begin, end), static_cast<double>(usage.ru_maxrss) / 1024};
}

// The peak resident memory of a running process so far.
double peakMib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string label = "VmHWM:";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(label, 0) == 0) return std::stod(line.substr(label.size())) / 1024;
    throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

// A text at its place on the screen.
struct ScreenText {
    int row, column;
    std::string text;
    bool on(const PtyTerminal& term) const {
        return term.text(row, column, static_cast<int>(text.size())) == text;
    }
};

// From the title's key to the last byte of the screen that follows (one that shows one of
// `texts`), and the program's peak memory once it is shown. The history is the one under
// `state`.
Run titleKeyToScreen(const fs::path& folder, const fs::path& state,
                     const std::vector<std::string>& arguments,
                     const std::vector<ScreenText>& texts) {
    PtyTerminal term;
    term.start(gVersekit, folder.string(),
               {"XDG_STATE_HOME=" + state.string(), "VERSEKIT_HISTORY=off"}, arguments);
    if (!term.waitForText(25, 30, "Press Any Key to Continue"))
        throw std::runtime_error("no title:\n" + term.dump());
    term.waitUntil([&] { return Steady::now() - term.lastOutputAt() >= kQuiet; });
    const std::size_t before = term.bytesRead();
    const auto start = Steady::now();
    term.send("x");
    const auto shown = [&] {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const ScreenText& t) { return t.on(term); });
    };
    bool runaway = false;
    term.waitUntil([&] {
        // A build that reads the large packs whole is stopped before it fills the machine.
        runaway = peakMib(term.pid()) > kRunawayMib;
        return runaway || (term.bytesRead() != before && shown() &&
                           Steady::now() - term.lastOutputAt() >= kQuiet);
    });
    if (runaway)
        throw std::runtime_error("stopped at " + std::to_string(kRunawayMib) + " MiB in " +
                                 folder.string());
    if (!shown()) throw std::runtime_error("not shown: " + texts[0].text + "\n" + term.dump());
    const Run run{millisecondsBetween(start, term.lastOutputAt()), peakMib(term.pid())};
    term.sendF1();
    term.waitExit();
    return run;
}

Run firstReviewCard(const fs::path& folder, const fs::path& state,
                    const std::vector<std::string>& schedule = {}) {
    std::vector<std::string> arguments = {"--review"};
    arguments.insert(arguments.end(), schedule.begin(), schedule.end());
    // Its question, or a card never graded shown whole before it is asked.
    return titleKeyToScreen(folder, state, arguments,
                            {{19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"}, {7, 6, " NEW "}});
}

const std::vector<std::string> kLeitner = {"--schedule", "leitner"};

struct Figure {
    std::string label;
    double baseline, ours, budget;
    enum Kind { Ratio, Milliseconds, MibMore } kind;  // how `budget` bounds `ours`
    bool besideAwk = true;                            // a peak over the history's lines
};

bool withinBudget(const Figure& f) {
    switch (f.kind) {
        case Figure::Ratio:
            return f.ours <= f.budget * f.baseline;
        case Figure::Milliseconds:
            return f.ours <= f.budget;
        case Figure::MibMore:
            return f.ours <= f.baseline + f.budget;
    }
    return false;
}

std::string budgetText(const Figure& f) {
    char text[48];
    if (f.kind == Figure::Ratio) std::snprintf(text, sizeof text, "<= %.1fx", f.budget);
    if (f.kind == Figure::Milliseconds) std::snprintf(text, sizeof text, "<= %.0f ms", f.budget);
    if (f.kind == Figure::MibMore) std::snprintf(text, sizeof text, "<= +%.0f MiB", f.budget);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--versekit") gVersekit = fs::absolute(argv[i + 1]).string();
        if (option == "--versekit-pack") gVersekitPack = fs::absolute(argv[i + 1]).string();
    }
    std::string pattern = (fs::temp_directory_path() / "vk-review-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    std::vector<Figure> figures;
    double awkPeak = 0;
    try {
        for (long lines : {100000L, 10000L}) {
            const fs::path folder = root / std::to_string(lines);
            fs::create_directories(folder);
            writePacks(folder);
            writeHistory(folder / "state" / "versekit" / "history.tsv", fs::canonical(folder),
                         lines);
            std::vector<double> review, boxes, menu;
            for (int run = 0; run < kRuns; ++run) {
                menu.push_back(titleKeyToScreen(folder, folder / "state", {},
                                                {{25, 32, "Press Your Selection"}})
                                   .milliseconds);
                review.push_back(firstReviewCard(folder, folder / "state").milliseconds);
                boxes.push_back(firstReviewCard(folder, folder / "state", kLeitner).milliseconds);
            }
            const double budget = lines > 10000 ? 100.0 : 20.0;
            figures.push_back(
                {"title key to first review card, " + std::to_string(lines) + " lines (ms)",
                 median(menu), median(review), budget, Figure::Milliseconds});
            figures.push_back({"  the same by the boxes (ms)", median(menu), median(boxes), budget,
                               Figure::Milliseconds});
        }

        // A million lines, and the header alone: the same cards and packs.
        const fs::path folder = root / "million";
        fs::create_directories(folder);
        writePacks(folder);
        const std::string history = "state/versekit/history.tsv";
        const std::string empty = "empty/versekit/history.tsv";
        writeHistory(folder / history, fs::canonical(folder), 1000000);
        writeHistory(folder / empty, fs::canonical(folder), 0);
        const fs::path huge = root / "huge";
        fs::create_directories(huge);
        writePacks(huge);
        writeHugePacks(huge);
        writeHistory(huge / empty, fs::canonical(huge), 0);
        std::vector<std::string> packs;
        for (int p = 1; p <= kPacks; ++p) packs.push_back(packName(p));
        auto tool = [&](std::vector<std::string> command, const std::string& grades) {
            command.insert(command.begin(), gVersekitPack);
            command.insert(command.end(), packs.begin(), packs.end());
            for (const std::string& a : {std::string("--history"), grades}) command.push_back(a);
            return command;
        };
        const std::vector<std::string> due = tool({"due", "--force", "-o", "OUT.PAK"}, history);
        const std::vector<std::string> stats = tool({"stats", "--cards"}, history);
        const std::vector<std::string> dueBoxes =
            tool({"due", "--force", "-o", "OUT.PAK", "--schedule", "leitner"}, history);
        const std::vector<std::string> statsBoxes =
            tool({"stats", "--cards", "--schedule", "leitner"}, history);
        const std::vector<std::string> dueAlone = tool({"due", "--force", "-o", "OUT.PAK"}, empty);
        const std::vector<std::string> statsAlone = tool({"stats", "--cards"}, empty);
        const std::vector<std::string> awk = {
            "awk", "-F\t",
            "NR > 1 { n[$4]++; last[$4] = $1 } END { for (f in n) print f, n[f], last[f] }",
            history};
        timedRun(awk, folder);  // the file into the page cache
        std::vector<double> grouped, dueTimes, statsTimes, dueRatios, statsRatios, dueBoxTimes,
            statsBoxTimes;
        std::vector<double> awkPeaks, duePeaks, statsPeaks, dueAlonePeaks, statsAlonePeaks,
            reviewPeaks, reviewAlonePeaks, reviewHugePeaks;
        for (int run = 0; run < kRuns; ++run) {
            const Run a = timedRun(awk, folder);
            const Run d = timedRun(due, folder);
            const Run s = timedRun(stats, folder);
            dueBoxTimes.push_back(timedRun(dueBoxes, folder).milliseconds);
            statsBoxTimes.push_back(timedRun(statsBoxes, folder).milliseconds);
            grouped.push_back(a.milliseconds);
            dueTimes.push_back(d.milliseconds);
            statsTimes.push_back(s.milliseconds);
            dueRatios.push_back(d.milliseconds / a.milliseconds);
            statsRatios.push_back(s.milliseconds / a.milliseconds);
            awkPeaks.push_back(a.peakMib);
            duePeaks.push_back(d.peakMib);
            statsPeaks.push_back(s.peakMib);
            dueAlonePeaks.push_back(timedRun(dueAlone, folder).peakMib);
            statsAlonePeaks.push_back(timedRun(statsAlone, folder).peakMib);
            reviewPeaks.push_back(firstReviewCard(folder, folder / "state").peakMib);
            reviewAlonePeaks.push_back(firstReviewCard(folder, folder / "empty").peakMib);
            reviewHugePeaks.push_back(firstReviewCard(huge, huge / "empty").peakMib);
        }
        figures.push_back({"due over 1,000,000 lines (ms)", median(grouped), median(dueTimes), 2.0,
                           Figure::Ratio});
        figures.push_back({"stats over 1,000,000 lines (ms)", median(grouped), median(statsTimes),
                           2.0, Figure::Ratio});
        figures.push_back(
            {"  due by the boxes (ms)", median(grouped), median(dueBoxTimes), 2.0, Figure::Ratio});
        figures.push_back({"  stats by the boxes (ms)", median(grouped), median(statsBoxTimes), 2.0,
                           Figure::Ratio});
        awkPeak = median(awkPeaks);
        figures.push_back({"versekit --review peak, 1,000,000 lines (MiB)",
                           median(reviewAlonePeaks), median(reviewPeaks), kMemoryBudgetMib,
                           Figure::MibMore});
        figures.push_back({"--review peak, 20 GiB and 132 MB packs (MiB)", median(reviewAlonePeaks),
                           median(reviewHugePeaks), kMemoryBudgetMib, Figure::MibMore, false});
        figures.push_back({"due peak, 1,000,000 lines (MiB)", median(dueAlonePeaks),
                           median(duePeaks), kMemoryBudgetMib, Figure::MibMore});
        figures.push_back({"stats peak, 1,000,000 lines (MiB)", median(statsAlonePeaks),
                           median(statsPeaks), kMemoryBudgetMib, Figure::MibMore});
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
        const bool ok = withinBudget(f);
        within = within && ok;
        std::printf("%-48s %10.2f %10.2f %7.2f  %s %s\n", f.label.c_str(), f.baseline, f.ours,
                    f.ours / f.baseline, budgetText(f).c_str(), ok ? "ok" : "OVER");
    }
    std::printf("%-48s %10s %10.2f\n", "awk's peak, grouping 1,000,000 lines (MiB)", "", awkPeak);
    for (const Figure& f : figures)
        if (f.kind == Figure::MibMore && f.besideAwk)
            std::printf("  %-46s %.2fx awk's\n", f.label.c_str(), f.ours / awkPeak);
    std::printf(
        "\nbaselines: the plain program's title key to the main menu; awk grouping the "
        "lines by fingerprint; for peaks, the same command over a history of its header "
        "alone, and for the large packs, the review of the ten packs alone\n");
    fs::remove_all(root);
    return within ? 0 : 1;
}
