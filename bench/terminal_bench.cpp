// versekit against a bare ncurses program that draws the same title frame, run
// alternately, each run in a fresh 80x25 pseudo-terminal. Prints the median of each
// figure for both (the mean of the peak memory), their ratio and the budget; exits 1 when a
// figure is over budget.
//
// Times are taken up to the last byte of an answer (the output is then quiet for
// kQuiet), so the pseudo-terminal's round trip is included. A key that changes nothing on
// screen is answered when the program has read it and sleeps again.
//
// Usage: vk_terminal_bench [--binary VERSEKIT] (--binary measures another build of versekit, an
// older one, say, by the same rules)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf8proc_library.h"
#include "pty_terminal.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using vk::e2e::PtyTerminal;

constexpr int kRuns = 15;

// The versekit measured: the one built beside the benchmark, or --binary.
std::string gVersekit = VERSEKIT_BINARY;
constexpr auto kQuiet = std::chrono::milliseconds(60);
constexpr auto kIdle = std::chrono::seconds(1);

double millisecondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A number from /proc/PID/FILE after `label`.
long procValue(pid_t pid, const std::string& file, const std::string& label) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(label, 0) == 0) return std::stol(line.substr(label.size()));
    return -1;
}

long peakResidentKb(pid_t pid) {
    return procValue(pid, "status", "VmHWM:");
}

struct ProcStat {
    char state = '?';
    long cpuTicks = 0;
};

ProcStat procStat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    ProcStat stat;
    fields >> stat.state;
    std::string skip;
    for (int i = 0; i < 10; ++i) fields >> skip;  // ppid ... cmajflt
    long user = 0, system = 0;
    fields >> user >> system;
    stat.cpuTicks = user + system;
    return stat;
}

// The output of the program since `since` once it has been quiet for a while.
struct Answer {
    double milliseconds;
    std::size_t bytes;
};

Answer awaitQuiet(PtyTerminal& term, Steady::time_point since, std::size_t bytesBefore) {
    term.waitUntil(
        [&] {
            return term.bytesRead() != bytesBefore && Steady::now() - term.lastOutputAt() >= kQuiet;
        },
        std::chrono::milliseconds(5000));
    if (term.bytesRead() == bytesBefore) throw std::runtime_error("no answer:\n" + term.dump());
    return {millisecondsBetween(since, term.lastOutputAt()), term.bytesRead() - bytesBefore};
}

Answer answerTo(PtyTerminal& term, const std::string& key) {
    const std::size_t before = term.bytesRead();
    const auto start = Steady::now();
    term.send(key);
    return awaitQuiet(term, start, before);
}

// A key with nothing to show: answered once the program has run and sleeps again (the
// scheduler's count of the times it ran, from /proc/PID/schedstat).
long timesRun(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long onCpu = 0, waiting = 0, slices = -1;
    in >> onCpu >> waiting >> slices;
    return slices;
}

double silentAnswerTo(PtyTerminal& term, const std::string& key) {
    const pid_t pid = term.pid();
    const long before = timesRun(pid);
    const auto start = Steady::now();
    term.send(key);
    while (Steady::now() - start < std::chrono::seconds(5)) {
        // Looked at every 20 us: reading the program's /proc files too often holds it up.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        if (timesRun(pid) != before && procStat(pid).state == 'S')
            return millisecondsBetween(start, Steady::now());
    }
    throw std::runtime_error("the key " + key + " was never answered");
}

// The times each thread of the process was put on a processor (the scheduler's count of
// the slices it ran), by thread id.
std::map<std::string, long> slicesByThread(pid_t pid) {
    std::map<std::string, long> slices;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        long onCpu = 0, waiting = 0, count = 0;
        if (in >> onCpu >> waiting >> count) slices[task.path().filename().string()] = count;
    }
    return slices;
}

// What the program costs while it waits at its current screen for kIdle: the share of one
// core it used, and how many times any of its threads woke up.
struct Idle {
    double cpuPercent;
    double wakeUps;
};

Idle idleAt(const PtyTerminal& term) {
    const pid_t pid = term.pid();
    const long ticksBefore = procStat(pid).cpuTicks;
    const std::map<std::string, long> slicesBefore = slicesByThread(pid);
    std::this_thread::sleep_for(kIdle);
    const long ticks = procStat(pid).cpuTicks - ticksBefore;
    long wakeUps = 0;
    for (const auto& [thread, count] : slicesByThread(pid)) {
        const auto before = slicesBefore.find(thread);
        wakeUps += count - (before == slicesBefore.end() ? 0 : before->second);
    }
    const double seconds = std::chrono::duration<double>(kIdle).count();
    return {
        100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds,
        static_cast<double>(wakeUps)};
}

void expectText(PtyTerminal& term, int row, int column, const std::string& text) {
    if (!term.waitForText(row, column, text))
        throw std::runtime_error("expected \"" + text + "\":\n" + term.dump());
}

int changedCells(const std::string& before, const std::string& after) {
    constexpr std::size_t kCellBytes = 16;  // four 32-bit fields per cell in a snapshot
    int changed = 0;
    for (std::size_t i = 0; i + kCellBytes <= std::min(before.size(), after.size());
         i += kCellBytes)
        changed += before.compare(i, kCellBytes, after, i, kCellBytes) != 0;
    return changed;
}

struct Sample {
    std::map<std::string, std::vector<double>> figures;
    std::map<std::string, int> cellsChanged;
    std::string titleSnapshot;
    void add(const std::string& name, double value) { figures[name].push_back(value); }
};

// A card whose six lines are full: fourteen words of four characters and a space each.
constexpr const char* kFullPack = "FULL.PAK";
std::array<std::string, 6> fullCard() {
    std::array<std::string, 6> lines;
    for (int k = 0; k < 6; ++k)
        for (int w = 0; w < 14; ++w) lines[k] += "w" + std::to_string(100 + 14 * k + w) + " ";
    return lines;
}

// A Unicode pack to drill: Cyrillic, Korean, polytonic Greek, and six full lines of wide
// characters, the most a card's screen draws.
constexpr const char* kDrillPack = "DRILL.PKU";
constexpr const char* kFullReference = "ヨハネ 3:16-21";
std::vector<std::pair<std::string, std::array<std::string, 6>>> drillCards() {
    const std::string japanese =
        "神は、その独り子をお与えになったほどに、世を愛された。独り子を信じる者が一人も滅びな"
        "いで、永遠の命を得るためである。神が御子を世に遣わされたのは、世を裁くためではなく、"
        "御子によって世が救われるためである。御子を信じる者は裁かれない。信じない者は既に裁か"
        "れている。神の独り子の名を信じていないからである。光が世に来たのに、人々はその行いが"
        "悪いので、光よりも闇の方を好んだ。それが、もう裁きになっている。悪を行う者は皆、光を"
        "憎み、その行いが明るみに出されるのを恐れて、光の方に来ないからである。";
    std::array<std::string, 6> full;
    constexpr std::size_t kWideLine = 35 * 3;  // 35 characters of 3 bytes, 2 columns each
    for (std::size_t k = 0; k < full.size(); ++k)
        full[k] = japanese.substr(k * kWideLine, kWideLine);
    return {
        {"Ин 3:16",
         {"Ибо так возлюбил Бог мир, что отдал Сына Своего Единородного, дабы",
          "всякий верующий в Него, не погиб, но имел жизнь вечную."}},
        {"요한복음 3:16",
         {"하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 그를 믿는",
          "자마다 멸망하지 않고 영생을 얻게 하려 하심이라"}},
        {"Ἰωάννης 1:1", {"Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν, καὶ θεὸς ἦν ὁ λόγος."}},
        {kFullReference, full},
    };
}

// A working folder with the sample packs and an ALSA set-up whose default device writes
// the tones into a file, so that they are really produced on a machine without sound.
fs::path makeFolder(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("vk-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(SAMPLES_DIR))
        fs::copy_file(entry.path(), dir / entry.path().filename());
    std::ofstream(dir / kFullPack, std::ios::binary) << vk::buildRecord("FULL 1:1", fullCard());
    std::ofstream(dir / ".asoundrc") << "pcm.!default { type file slave.pcm null file \""
                                     << (dir / "tones.raw").string() << "\" format raw }\n";
    // A Unicode pack of two cards for the review page.
    std::ofstream review(dir / "REVIEW.PKU", std::ios::binary);
    review
        << vk::buildUnicodeRecord("요한 3:16",
                                  {"하나님이 세상을 이처럼 사랑하사", "독생자를 주셨으니"})
               .bytes
        << vk::buildUnicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,", "что отдал Сына"}).bytes;
    std::ofstream drill(dir / kDrillPack, std::ios::binary);
    for (const auto& [reference, lines] : drillCards()) {
        const vk::UnicodeRecordResult record = vk::buildUnicodeRecord(reference, lines);
        if (!record) throw std::runtime_error("a drill card does not fit: " + reference);
        drill << record.bytes;
    }
    return dir;
}

std::vector<std::string> environmentFor(const fs::path& dir) {
    return {"HOME=" + dir.string(), "XDG_STATE_HOME=" + (dir / "state").string()};
}

Steady::time_point startIn(PtyTerminal& term, const char* binary, const fs::path& dir) {
    const auto start = Steady::now();
    term.start(binary, dir.string(), environmentFor(dir));
    return start;
}

void runBaseline(Sample& sample, const fs::path& dir) {
    PtyTerminal term;
    const auto start = startIn(term, BASELINE_BINARY, dir);
    const Answer title = awaitQuiet(term, start, 0);
    sample.add("title", title.milliseconds);
    sample.add("title bytes", static_cast<double>(title.bytes));
    sample.titleSnapshot = term.snapshot();
    sample.add("rss title", static_cast<double>(peakResidentKb(term.pid())));
    const Idle idle = idleAt(term);
    sample.add("cpu", idle.cpuPercent);
    sample.add("wake-ups", idle.wakeUps);
    sample.add("key refused", silentAnswerTo(term, "i"));
    const std::string before = term.snapshot();
    sample.add("key small", answerTo(term, "s").milliseconds);
    sample.cellsChanged["key small"] = changedCells(before, term.snapshot());
    sample.add("key full", answerTo(term, "f").milliseconds);
    sample.cellsChanged["key full"] = 2000;
    term.send("q");
    term.waitExit();
}

// The answer to one key, and the most cells one such answer changed.
void timeKey(Sample& sample, PtyTerminal& term, const std::string& figure, const std::string& key) {
    const std::string before = term.snapshot();
    sample.add(figure, answerTo(term, key).milliseconds);
    sample.cellsChanged[figure] =
        std::max(sample.cellsChanged[figure], changedCells(before, term.snapshot()));
}

void runVersekit(Sample& sample, const fs::path& dir) {
    PtyTerminal term;
    const auto start = startIn(term, gVersekit.c_str(), dir);
    const Answer title = awaitQuiet(term, start, 0);
    expectText(term, 25, 30, "Press Any Key to Continue");
    sample.add("title", title.milliseconds);
    sample.add("title bytes", static_cast<double>(title.bytes));
    sample.titleSnapshot = term.snapshot();
    sample.add("rss title", static_cast<double>(peakResidentKb(term.pid())));
    double cpu = 0;
    auto waitAt = [&](const std::string& screen) {
        const Idle idle = idleAt(term);
        cpu = std::max(cpu, idle.cpuPercent);
        sample.add("wake-ups " + screen, idle.wakeUps);
    };
    waitAt("title");

    auto timedKey = [&](const std::string& figure, const std::string& key) {
        timeKey(sample, term, figure, key);
    };
    timedKey("key title", "x");
    expectText(term, 25, 32, "Press Your Selection");
    waitAt("menu");
    sample.add("key refused", silentAnswerTo(term, "x"));

    term.send("1");
    expectText(term, 22, 25, "Memory Pack Name? ");
    term.send("PRACTICE.PAK\r");
    expectText(term, 10, 29, " 1 - REFERENCE to VERSE");
    term.send("1");
    for (int card = 0; card < 5; ++card) {
        expectText(term, 19, 15, "        SAY VERSE AND REFERENCE OUTLOUD");
        if (card == 0) {
            awaitQuiet(term, Steady::now(), term.bytesRead() - 1);
            waitAt("question");
        }
        answerTo(term, " ");
        expectText(term, 19, 15, " 1 - CORRECT");
        if (card < 4)
            timedKey("key grade", card == 2 ? "2" : "1");
        else
            term.send("1");
    }
    expectText(term, 19, 18, "  You have been quizzed with all verses/refs  ");
    term.send("x");
    expectText(term, 25, 32, "Press Your Selection");
    sample.add("rss drill", static_cast<double>(peakResidentKb(term.pid())));

    term.send("4");
    expectText(term, 4, 33, "E D I T   M E N U");
    term.send("2");
    if (!term.waitUntil([&] { return term.dump().find("Packet to Edit: ") != std::string::npos; }))
        throw std::runtime_error("no pack name prompt:\n" + term.dump());
    term.send("BENCH.PAK\r");
    expectText(term, 1, 1, "BENCH.PAK - Scripture Card # 1 ");
    awaitQuiet(term, Steady::now(), term.bytesRead() - 1);
    waitAt("field");
    for (const char* key : {"J", "O", "H", "N"}) timedKey("key field", key);

    // A Unicode pack: characters typed into its card field, and a review page of its cards.
    auto finishCard = [&] {
        term.send("\r\r\r\r\r\r\r");
        expectText(term, 11, 1, "Is everything correct ?  (Y/N)?");
        term.send("y");
        if (!term.waitUntil([&] { return term.row(12).find("Any more verses") == 0; }))
            throw std::runtime_error("no further card asked for:\n" + term.dump());
        term.send("n");
        expectText(term, 4, 33, "E D I T   M E N U");
    };
    finishCard();
    term.send("2");
    if (!term.waitUntil([&] { return term.dump().find("Packet to Edit: ") != std::string::npos; }))
        throw std::runtime_error("no pack name prompt:\n" + term.dump());
    term.send("BENCH.PKU\r");
    expectText(term, 1, 1, "BENCH.PKU - Scripture Card # 1 ");
    awaitQuiet(term, Steady::now(), term.bytesRead() - 1);
    for (const char* key : {"Ж", "л", "한", "글"}) timedKey("key unicode field", key);
    finishCard();
    term.send("3");
    if (!term.waitUntil(
            [&] { return term.dump().find("Packet to Search: ") != std::string::npos; }))
        throw std::runtime_error("no pack name prompt:\n" + term.dump());
    term.send("REVIEW.PKU\r");
    expectText(term, 16, 33, " EDIT COMMANDS ");
    awaitQuiet(term, Steady::now(), term.bytesRead() - 1);
    timedKey("page unicode card", "\x1b[6~");
    expectText(term, 5, 4, "1: Reference >> Ин 3:16");
    sample.add("cpu", cpu);
    term.signal(SIGTERM);
    term.waitExit();
    fs::remove(dir / "BENCH.PAK");
    fs::remove(dir / "BENCH.PKU");
}

// versekit started with `options` in a drill of `pack`, reference to verse, up to its
// first question.
void startDrill(PtyTerminal& term, const fs::path& dir, const std::string& pack,
                const std::vector<std::string>& options = {}) {
    term.start(gVersekit, dir.string(), environmentFor(dir), options);
    expectText(term, 25, 30, "Press Any Key to Continue");
    term.send("x");
    expectText(term, 25, 32, "Press Your Selection");
    term.send("1");
    expectText(term, 22, 25, "Memory Pack Name? ");
    term.send(pack + "\r");
    expectText(term, 10, 29, " 1 - REFERENCE to VERSE");
    term.send("1");
}

// A spoken drill of the Unicode pack, reference to verse: the key that reveals each card.
void runUnicodeDrill(Sample& sample, const fs::path& dir) {
    PtyTerminal term;
    startDrill(term, dir, kDrillPack);
    for (std::size_t card = 0; card < drillCards().size(); ++card) {
        expectText(term, 19, 15, "        SAY VERSE AND REFERENCE OUTLOUD");
        awaitQuiet(term, Steady::now(), term.bytesRead() - 1);
        // The six full lines apart: the most a reveal draws, not lost in the median.
        const bool full = term.row(7).find(kFullReference) != std::string::npos;
        timeKey(sample, term, full ? "reveal unicode full card" : "reveal unicode card", " ");
        expectText(term, 19, 15, " 1 - CORRECT");
        term.send("1");
    }
    expectText(term, 19, 18, "  You have been quizzed with all verses/refs  ");
    term.signal(SIGTERM);
    term.waitExit();
}

// A typed drill of the Unicode pack: characters of the script in the answer field, then
// the check and reveal of whichever card was drawn, its words compared folded.
void runUnicodeTyped(Sample& sample, const fs::path& dir) {
    PtyTerminal term;
    startDrill(term, dir, kDrillPack, {"--typed"});
    expectText(term, 19, 15, "          TYPE THE VERSE FROM MEMORY");
    awaitQuiet(term, Steady::now(), term.bytesRead() - 1);
    for (const char* key : {"Ж", "л", "한", "글"}) timeKey(sample, term, "key unicode answer", key);
    timeKey(sample, term, "check reveal unicode", "\r");
    expectText(term, 20, 15, " ENTER takes the verdict");
    term.signal(SIGTERM);
    term.waitExit();
}

// versekit with `option` on the full card: the keys of the answer, and the check and
// reveal of the whole card answered with one word wrong on every line.
void runTyped(Sample& sample, const fs::path& dir, const std::string& option) {
    PtyTerminal term;
    startDrill(term, dir, kFullPack, {option});
    expectText(term, 7, 36, "FULL 1:1");
    awaitQuiet(term, Steady::now(), term.bytesRead() - 1);
    std::string answer;
    for (const std::string& line : fullCard()) answer += line;
    if (option == "--first-letters") {
        for (const char* letter : {"w", "w", "w", "w"}) timeKey(sample, term, "key letter", letter);
    } else {
        for (const char* key : {"w", "1", "0", "0"}) timeKey(sample, term, "key answer", key);
        for (std::size_t at = 5; at < answer.size(); at += 70) answer[at] = 'x';
        const std::size_t before = term.bytesRead();
        term.send(answer.substr(4));
        awaitQuiet(term, Steady::now(), before);
        timeKey(sample, term, "check reveal", "\r");
        expectText(term, 19, 15, " 78 of 84 words right");
    }
    term.signal(SIGTERM);
    term.waitExit();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

struct Row {
    const char* label;
    const char* ours;      // the figure of versekit
    const char* baseline;  // the baseline figure it is set against
    double budget;         // the largest ratio allowed, or an absolute limit in ms
    bool absolute;
    bool atMostBaseline = false;  // no budget but the baseline's own figure
    // The mean rather than the median: a peak resident size varies by up to 200 KB from run
    // to run with where the libraries land against the kernel's 64 KB fault-around windows,
    // in two modes, between which a median of 15 jumps.
    bool averaged = false;
};

}  // namespace

int main(int argc, char** argv) {
    vk::unicode::setUtf8procLoader(vk::utf8procLibrary);
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--binary" && i + 1 < argc) {
            gVersekit = fs::absolute(argv[++i]).string();
        } else {
            std::fprintf(stderr, "usage: vk_terminal_bench [--binary VERSEKIT]\n");
            return 2;
        }
    }
    const fs::path baselineDir = makeFolder("baseline");
    const fs::path oursDir = makeFolder("versekit");
    Sample baseline, ours;
    for (int run = 0; run < kRuns; ++run) {
        runBaseline(baseline, baselineDir);
        runVersekit(ours, oursDir);
        runTyped(ours, oursDir, "--typed");
        runTyped(ours, oursDir, "--first-letters");
        runUnicodeDrill(ours, oursDir);
        runUnicodeTyped(ours, oursDir);
        if (ours.titleSnapshot != baseline.titleSnapshot) {
            std::fprintf(stderr, "the baseline's title frame differs from the program's\n");
            return 2;
        }
    }
    const bool toned =
        fs::exists(oursDir / "tones.raw") && fs::file_size(oursDir / "tones.raw") > 0;

    // Answers that change fewer than 100 cells have a tighter budget than full screens.
    auto keyBudget = [&](const char* figure) {
        return ours.cellsChanged[figure] < 100 ? 0.5 : 1.0;
    };
    const std::vector<Row> rows = {
        {"start to complete title frame (ms)", "title", "title", 1.2, false},
        {"bytes of the title frame", "title bytes", "title bytes", 1.1, false},
        {"peak resident memory at the title (KB)", "rss title", "rss title", 1.3, false, false,
         true},
        {"peak resident memory after a drill with tones (KB)", "rss drill", "rss title", 2.0, false,
         false, true},
        {"refused key at the main menu (ms)", "key refused", "key refused", 0.5, true},
        {"the title's any key (ms)", "key title", "key full", keyBudget("key title"), true},
        {"typed character in a card field (ms)", "key field", "key small", keyBudget("key field"),
         true},
        {"grade at the question prompt (ms)", "key grade", "key full", keyBudget("key grade"),
         true},
        {"typed character in an answer field (ms)", "key answer", "key small",
         keyBudget("key answer"), true},
        {"right first letter (ms)", "key letter", "key small", keyBudget("key letter"), true},
        {"check and reveal of a six-line answer (ms)", "check reveal", "key full", 1.0, true},
        {"typed character in a Unicode card field (ms)", "key unicode field", "key small",
         keyBudget("key unicode field"), true},
        // A whole card drawn anew, as a drill screen draws one: a screen's budget.
        {"review page of a Unicode card (ms)", "page unicode card", "key full", 1.0, true},
        {"reveal of a Unicode card in a drill (ms)", "reveal unicode card", "key full", 1.0, true},
        {"reveal of six full Unicode lines in a drill (ms)", "reveal unicode full card", "key full",
         1.0, true},
        {"typed character in a Unicode answer field (ms)", "key unicode answer", "key small",
         keyBudget("key unicode answer"), true},
        {"check and reveal of a typed Unicode card (ms)", "check reveal unicode", "key full", 1.0,
         true},
        {"CPU while waiting for a key (%)", "cpu", "cpu", 0.0, true},
        {"wake-ups in 1 s waiting at the title", "wake-ups title", "wake-ups", 0, false, true},
        {"wake-ups in 1 s waiting at the main menu", "wake-ups menu", "wake-ups", 0, false, true},
        {"wake-ups in 1 s waiting at the question prompt", "wake-ups question", "wake-ups", 0,
         false, true},
        {"wake-ups in 1 s waiting in a card field", "wake-ups field", "wake-ups", 0, false, true},
    };
    std::printf("%d runs each, alternating; medians, and means of the peak memory\n\n", kRuns);
    std::printf("%-52s %10s %10s %7s  %s\n", "figure", "baseline", "versekit", "ratio", "budget");
    bool within = true;
    for (const Row& row : rows) {
        auto typical = [&row](const std::vector<double>& values) {
            return row.averaged ? mean(values) : median(values);
        };
        const double theirs = typical(baseline.figures[row.baseline]);
        const double mine = typical(ours.figures[row.ours]);
        const double ratio = theirs > 0 ? mine / theirs : 0;
        const bool ok = row.atMostBaseline ? mine <= theirs
                        : row.absolute     ? mine <= row.budget
                                           : ratio <= row.budget;
        within = within && ok;
        char budget[48];
        if (row.atMostBaseline)
            std::snprintf(budget, sizeof budget, "<= baseline");
        else
            std::snprintf(budget, sizeof budget, row.absolute ? "<= %.1f" : "<= %.1fx", row.budget);
        std::printf("%-52s %10.2f %10.2f %7.2f  %s %s\n", row.label, theirs, mine, ratio, budget,
                    ok ? "ok" : "OVER");
    }
    std::printf(
        "\ncells changed: title key %d, card field key %d, grade %d, answer field key %d, first "
        "letter %d, check and reveal %d, Unicode field key %d, Unicode review page %d, Unicode "
        "drill reveal %d (six full lines %d), Unicode answer key %d, typed Unicode check %d; tones "
        "written: %s\n",
        ours.cellsChanged["key title"], ours.cellsChanged["key field"],
        ours.cellsChanged["key grade"], ours.cellsChanged["key answer"],
        ours.cellsChanged["key letter"], ours.cellsChanged["check reveal"],
        ours.cellsChanged["key unicode field"], ours.cellsChanged["page unicode card"],
        ours.cellsChanged["reveal unicode card"], ours.cellsChanged["reveal unicode full card"],
        ours.cellsChanged["key unicode answer"], ours.cellsChanged["check reveal unicode"],
        toned ? "yes" : "no");
    // A wake-up now and then would not move a median.
    auto mostWakeUps = [](const Sample& sample) {
        double most = 0;
        for (const auto& [name, values] : sample.figures)
            if (name.rfind("wake-ups", 0) == 0)
                most = std::max(most, *std::max_element(values.begin(), values.end()));
        return most;
    };
    std::printf("most wake-ups in any second of waiting: baseline %.0f, versekit %.0f\n",
                mostWakeUps(baseline), mostWakeUps(ours));
    fs::remove_all(baselineDir);
    fs::remove_all(oursDir);
    return within ? 0 : 1;
}
