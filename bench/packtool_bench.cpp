// versekit-pack against its baselines, run alternately in one run so that the noise of the
// machine falls on both: the start of a command against a C program that prints its
// version (bare_version.c), a large import against a Python script that does the same
// reflow (reflow_baseline.py), and the memory of a large import, check and json export
// against the size of what they read; and check and convert of packs of 10^5 cards, which
// stream, against cmp and cat of the same bytes. Prints the median of each figure, the ratio
// and the budget; exits 1 when a figure is over budget. Every run is a whole process: from
// its start to its exit, its peak resident memory as the kernel counts it for the child.
//
// Usage: vk_packtool_bench [--runs N] [--cards N] [--stream-cards N] [--keep DIR]
//                          [--binary VERSEKIT_PACK]
// (--binary measures another build of versekit-pack, an older one, say, by the same rules)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

struct Run {
    double milliseconds = 0;
    double peakMb = 0;  // MiB
    int status = -1;
};

// Runs a command in `folder`, its standard input empty and its output into `out` (or
// nowhere), and takes its wall time and peak memory.
Run runOnce(const std::vector<std::string>& command, const fs::path& folder,
            const std::string& out = "/dev/null") {
    const auto start = Steady::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        const int in = ::open("/dev/null", O_RDONLY);
        const int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("/dev/null", O_WRONLY);
        ::dup2(in, 0);
        ::dup2(to, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    Run run;
    run.milliseconds = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figure {
    std::string name;
    std::string a, b;  // as shown
    double ratio;
    double budget;  // 0: none
};

std::vector<Figure> figures;
bool overBudget = false;

void add(Figure f) {
    if (f.budget > 0 && f.ratio > f.budget) overBudget = true;
    figures.push_back(std::move(f));
}

std::string shown(double value, const char* unit, int decimals = 2) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
    return text;
}

// A and B alternately, `runs` pairs after one of each not counted; the ratio of their
// times taken pair by pair, so that a drift of the machine's speed falls on both.
void startAgainst(const std::string& name, const std::vector<std::string>& a,
                  const std::vector<std::string>& b, const fs::path& folder, int runs,
                  double budget) {
    runOnce(a, folder);
    runOnce(b, folder);
    std::vector<double> at, bt, ratios, am;
    for (int i = 0; i < runs; ++i) {
        const Run ra = runOnce(a, folder);
        const Run rb = runOnce(b, folder);
        if (ra.status != 0 || rb.status != 0) {
            std::fprintf(stderr, "%s: exit %d / %d\n", name.c_str(), ra.status, rb.status);
            std::exit(2);
        }
        at.push_back(ra.milliseconds);
        bt.push_back(rb.milliseconds);
        am.push_back(ra.peakMb);
        ratios.push_back(ra.milliseconds / rb.milliseconds);
    }
    add({name, shown(median(at), "ms") + ", " + shown(median(am), "MiB", 1),
         shown(median(bt), "ms"), median(ratios), budget});
}

// A command against a baseline on the same bytes, alternately as startAgainst runs them: its
// time against the baseline's and its peak memory against the baseline's, each with its
// budget (0: none).
void againstBaseline(const std::string& name, const std::vector<std::string>& a,
                     const std::string& baselineName, const std::vector<std::string>& b,
                     const fs::path& folder, int runs, double timeBudget, double memoryBudget) {
    runOnce(a, folder);
    runOnce(b, folder);
    std::vector<double> at, bt, am, bm, ratios;
    for (int i = 0; i < runs; ++i) {
        const Run ra = runOnce(a, folder);
        const Run rb = runOnce(b, folder);
        // cmp exits 0 for equal files; a command may exit 1 for a pack's warnings.
        if (ra.status < 0 || ra.status > 1 || rb.status != 0) {
            std::fprintf(stderr, "%s: exit %d / %d\n", name.c_str(), ra.status, rb.status);
            std::exit(2);
        }
        at.push_back(ra.milliseconds);
        bt.push_back(rb.milliseconds);
        am.push_back(ra.peakMb);
        bm.push_back(rb.peakMb);
        ratios.push_back(ra.milliseconds / rb.milliseconds);
    }
    add({name + " (time)", shown(median(at), "ms"),
         shown(median(bt), ("ms " + baselineName).c_str()), median(ratios), timeBudget});
    add({name + " (memory)", shown(median(am), "MiB", 1),
         shown(median(bm), ("MiB " + baselineName).c_str(), 1), median(am) / median(bm),
         memoryBudget});
}

// Deterministic text cards of about 231 bytes each: a reference and three lines of words.
void makeCards(const fs::path& file, int cards) {
    static const char* const kWords[] = {
        "the",    "and",  "of",    "to",   "in",     "that", "he",    "shall", "unto", "for",
        "his",    "i",    "a",     "they", "be",     "is",   "him",   "not",   "them", "it",
        "with",   "all",  "thou",  "thy",  "was",    "god",  "which", "my",    "me",   "said",
        "but",    "ye",   "have",  "will", "thee",   "from", "as",    "are",   "when", "this",
        "out",    "upon", "man",   "by",   "israel", "king", "son",   "there", "hath", "then",
        "people", "came", "house", "into", "on",     "her",  "come",  "one",   "we",   "children",
        "before", "your", "also",  "day",  "land",   "men",  "lord"};
    static const char* const kBooks[] = {"JOHN", "ROM", "PS", "1COR", "GEN", "MATT", "ISA", "REV"};
    std::ofstream out(file, std::ios::binary);
    std::uint64_t state = 7;
    std::string text;
    for (int n = 0; n < cards; ++n) {
        text = std::string(kBooks[n % 8]) + " " + std::to_string(n % 150 + 1) + ":" +
               std::to_string(n % 176 + 1) + "\n";
        std::size_t length = 0;
        std::string verse;
        while (length < 217) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const char* word = kWords[(state >> 33) % (sizeof kWords / sizeof *kWords)];
            verse += (verse.empty() ? "" : " ") + std::string(word);
            length += std::strlen(word) + 1;
        }
        // Three lines, broken at spaces near 80 and 160.
        const std::size_t a = verse.rfind(' ', 80), b = verse.rfind(' ', 160);
        text += verse.substr(0, a) + "\n" + verse.substr(a + 1, b - a - 1) + "\n" +
                verse.substr(b + 1) + "\n\n";
        out << text;
    }
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The verses of makeCards in another script: each small letter written as another letter,
// the references left as they are.
struct Script {
    const char* name;
    bool codePage;            // the letters are code page 437's too
    const char* letters[26];  // for a to z, in UTF-8
};

const Script kScripts[] = {
    {"ASCII", true, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                     "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"}},
    {"accented", true, {"á", "b", "ç", "d", "é", "f", "g", "h", "í", "j", "k", "l", "m",
                        "ñ", "ó", "p", "q", "r", "s", "t", "ü", "v", "w", "x", "y", "z"}},
    {"Cyrillic", false, {"а", "б", "ц", "д", "е", "ф", "г", "х", "и", "й", "к", "л", "м",
                         "н", "о", "п", "щ", "р", "с", "т", "у", "в", "ш", "ж", "ы", "з"}},
};

std::string transliterated(const std::string& text, const Script& script) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        if (c >= 'a' && c <= 'z')
            out += script.letters[c - 'a'];
        else
            out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 31;
    int cards = 1000000;
    int streamCards = 100000;
    std::string keep;
    std::string pack = VERSEKIT_PACK_BINARY;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") runs = std::atoi(argv[i + 1]);
        if (option == "--cards") cards = std::atoi(argv[i + 1]);
        if (option == "--stream-cards") streamCards = std::atoi(argv[i + 1]);
        if (option == "--keep") keep = argv[i + 1];
        if (option == "--binary") pack = fs::absolute(argv[i + 1]).string();
    }
    std::string pattern = (fs::temp_directory_path() / "vk-pack-bench-XXXXXX").string();
    const fs::path folder = keep.empty() ? fs::path(::mkdtemp(pattern.data())) : fs::path(keep);
    fs::create_directories(folder);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);

    // A command's start, on a pack of one card.
    std::ofstream(folder / "one.txt") << "JOHN 11:35\nJesus wept.\n";
    runOnce({pack, "import", "--force", "-o", "ONE.PAK", "one.txt"}, folder);
    const std::vector<std::string> bare = {BARE_VERSION_BINARY};
    startAgainst("--version", {pack, "--version"}, bare, folder, runs, 2.0);
    startAgainst("check ONE.PAK", {pack, "check", "ONE.PAK"}, bare, folder, runs, 1.5);
    startAgainst("list ONE.PAK", {pack, "list", "ONE.PAK"}, bare, folder, runs, 1.5);
    startAgainst("export ONE.PAK", {pack, "export", "ONE.PAK"}, bare, folder, runs, 1.5);
    startAgainst("import one.txt", {pack, "import", "one.txt"}, bare, folder, runs, 1.5);
    startAgainst("bibles (opens SWORD)", {pack, "bibles"}, bare, folder, runs, 0);

    // A large import against the Python script, both writing the same pack.
    const fs::path text = folder / "big.txt";
    makeCards(text, cards);
    const double inputMb = static_cast<double>(fs::file_size(text)) / (1 << 20);
    std::vector<double> ours, theirs, ratios, peaks;
    for (int i = 0; i < 3; ++i) {
        const Run a = runOnce({pack, "import", "--force", "-o", "BIG.PAK", "big.txt"}, folder);
        const Run b = runOnce({"python3", REFLOW_SCRIPT, "big.txt", "PY.PAK"}, folder);
        if (a.status != 0 || b.status != 0) {
            std::fprintf(stderr, "large import: exit %d / %d\n", a.status, b.status);
            return 2;
        }
        ours.push_back(a.milliseconds);
        theirs.push_back(b.milliseconds);
        ratios.push_back(a.milliseconds / b.milliseconds);
        peaks.push_back(a.peakMb);
    }
    if (fileBytes(folder / "BIG.PAK") != fileBytes(folder / "PY.PAK")) {
        std::fprintf(stderr, "large import: the two packs differ\n");
        return 2;
    }
    const std::string big = std::to_string(cards) + " cards";
    add({"import " + big + " (time)", shown(median(ours) / 1000, "s"),
         shown(median(theirs) / 1000, "s (python)"), median(ratios), 1.0});
    add({"import " + big + " (memory)", shown(median(peaks), "MiB", 0),
         shown(inputMb, "MiB input", 0), median(peaks) / inputMb, 0.25});

    // Reading the large pack: check and the json export keep a part of it at a time.
    const double packMb = static_cast<double>(fs::file_size(folder / "BIG.PAK")) / (1 << 20);
    for (const auto& [name, command] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"check", {pack, "check", "BIG.PAK"}},
             {"export -f json", {pack, "export", "-f", "json", "BIG.PAK"}}}) {
        std::vector<double> times, memory;
        for (int i = 0; i < 3; ++i) {
            const Run r = runOnce(command, folder, (folder / "out.txt").string());
            times.push_back(r.milliseconds);
            memory.push_back(r.peakMb);
        }
        add({name + " of " + big + " (memory)",
             shown(median(memory), "MiB", 1) + " in " + shown(median(times) / 1000, "s"),
             shown(packMb, "MiB pack", 0), median(memory) / packMb, 0.05});
    }

    // Packs of 10^5 cards, checked and converted as they are read: against cmp of the pack
    // and a copy of it (two reads of its bytes), a conversion against cmp of the Unicode pack
    // it reads or writes and, shown beside, cat of that pack into a file. The same verses in
    // plain ASCII, with accented letters (which the code page holds) and in Cyrillic (which
    // it does not, and which are checked only).
    const std::string some = std::to_string(streamCards) + " cards";
    makeCards(folder / "some.txt", streamCards);
    const int streamRuns = std::max(3, runs / 4);
    for (const Script& script : kScripts) {
        const std::string verses = "some-" + std::string(script.name) + ".txt";
        const std::string classic = "SOME-" + std::string(script.name) + ".PAK";
        const std::string unicode = "SOME-" + std::string(script.name) + ".PKU";
        {
            std::ofstream(folder / verses, std::ios::binary)
                << transliterated(fileBytes(folder / "some.txt"), script);
        }
        const Run made = runOnce({pack, "import", "--force", "-o", unicode, verses}, folder);
        const Run madeClassic =
            script.codePage ? runOnce({pack, "import", "--force", "-o", classic, verses}, folder)
                            : Run{0, 0, 0};
        if (made.status != 0 || madeClassic.status != 0) {
            std::fprintf(stderr, "packs of %s in %s: exit %d / %d\n", some.c_str(), script.name,
                         made.status, madeClassic.status);
            return 2;
        }
        fs::copy_file(folder / unicode, folder / "COPY.PKU", fs::copy_options::overwrite_existing);
        const std::string of = some + ", " + script.name;
        againstBaseline("check of " + of + " .PKU", {pack, "check", unicode}, "cmp",
                        {"cmp", unicode, "COPY.PKU"}, folder, streamRuns, 3.0, 5.0);
        if (!script.codePage) continue;
        fs::copy_file(folder / classic, folder / "COPY.PAK", fs::copy_options::overwrite_existing);
        againstBaseline("check of " + of + " .PAK", {pack, "check", classic}, "cmp",
                        {"cmp", classic, "COPY.PAK"}, folder, streamRuns, 3.0, 5.0);
        const std::vector<std::string> cmpUnicode = {"cmp", unicode, "COPY.PKU"};
        const std::vector<std::string> catUnicode = {"sh", "-c", "cat " + unicode + " > CAT.PKU"};
        const std::vector<std::string> toUnicode = {pack, "convert", "--force",
                                                    "-o", "TO.PKU",  classic};
        const std::vector<std::string> toClassic = {pack, "convert", "--force",
                                                    "-o", "TO.PAK",  unicode};
        againstBaseline("convert " + of + " to .PKU", toUnicode, "cmp", cmpUnicode, folder,
                        streamRuns, 3.0, 5.0);
        againstBaseline("convert " + of + " to .PAK", toClassic, "cmp", cmpUnicode, folder,
                        streamRuns, 3.0, 5.0);
        againstBaseline("convert " + of + " to .PKU", toUnicode, "cat", catUnicode, folder,
                        streamRuns, 0, 0);
        againstBaseline("convert " + of + " to .PAK", toClassic, "cat", catUnicode, folder,
                        streamRuns, 0, 0);
        if (fileBytes(folder / "TO.PKU") != fileBytes(folder / unicode) ||
            fileBytes(folder / "TO.PAK") != fileBytes(folder / classic)) {
            std::fprintf(stderr, "convert of %s: the packs differ\n", of.c_str());
            return 2;
        }
    }

    std::printf("%-40s %-24s %-24s %7s %7s\n", "figure", "versekit-pack", "baseline", "ratio",
                "budget");
    for (const Figure& f : figures) {
        char budget[16] = "-";
        if (f.budget > 0) std::snprintf(budget, sizeof budget, "<= %.2g", f.budget);
        std::printf("%-40s %-24s %-24s %7.2f %7s\n", f.name.c_str(), f.a.c_str(), f.b.c_str(),
                    f.ratio, budget);
    }
    if (keep.empty()) fs::remove_all(folder);
    return overBudget ? 1 : 0;
}
