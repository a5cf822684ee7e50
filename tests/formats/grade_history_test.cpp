// The grade history's lines, its location, and the file the program appends it to.
#include "formats/grade_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/history_file.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

// The event most of these tests start from. Its fingerprint has zero digits in front and inside,
// so a writer that did not pad to sixteen hex digits would be caught, and its reference holds a
// space, which must not end a field.
GradeEvent sampleEvent() {
    GradeEvent e;
    e.time = 1797811200;  // 2026-12-21T00:00:00Z
    e.pack = "/home/ann/packs/ROMANS.PAK";
    e.card = 12;
    e.fingerprint = 0x00ab00cd00ef0012ULL;
    e.reference = "ROMANS 6:23";
    e.direction = Direction::VerseToReference;
    e.kind = GradeKind::Retest;
    e.grade = Grade::Correct;
    return e;
}

TEST(GradeHistoryTest, ALineHoldsEveryFieldAndReadsBack) {
    const GradeEvent e = sampleEvent();
    EXPECT_EQ(historyLine(e),
              "2026-12-21T00:00:00Z\t/home/ann/packs/ROMANS.PAK\t12\t00ab00cd00ef0012\tROMANS "
              "6:23\tverse-to-ref\tretest\tcorrect\n");
    // The written line ends with a newline and the reader is given the line without it, hence the
    // last byte cut off. Where parsing fails, the empty result is unequal to the event, so the
    // comparison fails too.
    const std::string line = historyLine(e);
    EXPECT_EQ(parseHistoryLine(std::string_view(line).substr(0, line.size() - 1)), e);
}

// Relearning answers and undos are kinds of their own; the lines written before them read
// as they always did.
TEST(GradeHistoryTest, EveryKindIsWrittenAndReadBack) {
    const struct {
        GradeKind kind;
        const char* name;
    } kinds[] = {{GradeKind::Drill, "drill"},
                 {GradeKind::Retest, "retest"},
                 {GradeKind::Relearn, "relearn"},
                 {GradeKind::Undo, "undo"}};
    for (const auto& k : kinds) {
        GradeEvent e = sampleEvent();
        e.kind = k.kind;
        const std::string line = historyLine(e);
        // The neighbouring fields are part of the search, so the name counts only as the whole
        // kind field between direction and grade.
        EXPECT_NE(line.find(std::string("\tverse-to-ref\t") + k.name + "\tcorrect\n"),
                  std::string::npos)
            << line;
        EXPECT_EQ(parseHistoryLine(std::string_view(line).substr(0, line.size() - 1)), e) << k.name;
    }
    const auto old = parseHistoryLine(
        "2026-12-21T00:00:00Z\t/p/A.PAK\t1\t00ab00cd00ef0012\tJOHN "
        "3:16\tref-to-verse\tdrill\tmissed");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->kind, GradeKind::Drill);
    // "undone" begins with the valid name "undo", so a reader that matched only the beginning of a
    // name would wrongly take it.
    EXPECT_FALSE(
        parseHistoryLine("2026-12-21T00:00:00Z\t/p/A.PAK\t1\t00ab00cd00ef0012\tJOHN "
                         "3:16\tref-to-verse\tundone\tmissed"));
}

TEST(GradeHistoryTest, BackslashTabAndNewlineAreEscapedBothWays) {
    GradeEvent e = sampleEvent();
    // The path holds a real tab, one backslash and a real newline. Unescaped, the tab would start
    // another field and the newline another line.
    e.pack = "/tmp/a\tb\\c\nd.PAK";
    e.reference = "PS 23:1 \\ \xe2\x99\xaa";
    const std::string line = historyLine(e);
    // In the file each of the three is two characters: backslash t, two backslashes, backslash n.
    // The tab at the end of the searched text is the real separator after the pack.
    EXPECT_NE(line.find("/tmp/a\\tb\\\\c\\nd.PAK\t"), std::string::npos) << line;
    // The first newline is also the last byte, so one event stays one line whatever its fields
    // hold.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(parseHistoryLine(std::string_view(line).substr(0, line.size() - 1)), e);
}

TEST(GradeHistoryTest, DamagedLinesAndTheHeaderAreNoGrades) {
    const std::string good =
        historyLine(sampleEvent()).substr(0, historyLine(sampleEvent()).size() - 1);
    // Changes the first match only, and the text must occur in the good line, or
    // std::string::replace throws. The card is searched for with its tabs because a bare "12"
    // would first match the month in 2026-12-21.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string line = good;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    // Each entry spoils one thing: the number of fields (nine, then seven), a day or separator in
    // the time, a card that is zero, negative or followed by a letter, a fingerprint of fifteen
    // digits or with a non-hex one, an unknown name, a wrong capital, and a backslash that starts
    // no known escape or ends the field.
    const std::string damaged[] = {
        "",
        std::string(kHistoryHeader),
        good + "\textra",
        good.substr(0, good.rfind('\t')),
        replaced("2026-12-21T00:00:00Z", "2026-02-30T00:00:00Z"),
        replaced("2026-12-21T00:00:00Z", "2026-12-21 00:00:00Z"),
        replaced("\t12\t", "\t0\t"),
        replaced("\t12\t", "\t-3\t"),
        replaced("\t12\t", "\t12x\t"),
        replaced("00ab00cd00ef0012", "00ab00cd00ef001"),
        replaced("00ab00cd00ef0012", "00gg29jz85yb654v"),
        replaced("verse-to-ref", "sideways"),
        replaced("retest", "quiz"),
        replaced("correct", "Correct"),
        replaced("ROMANS 6:23", "ROMANS \\q"),
        replaced("ROMANS 6:23", "ROMANS \\"),
    };
    for (const std::string& line : damaged) EXPECT_FALSE(parseHistoryLine(line)) << line;
    // The header is no grade to the parser, so a reader needs this separate check to tell it from
    // a damaged line.
    EXPECT_TRUE(isHistoryHeader(kHistoryHeader));
    EXPECT_TRUE(parseHistoryLine(good + "\r"));  // a file that went through a Windows editor
}

TEST(GradeHistoryTest, TimestampsAndFingerprints) {
    EXPECT_EQ(utcTimestamp(0), "1970-01-01T00:00:00Z");
    // 2000 is a leap year because 400 divides it, while 1900, divisible by 100 but not by 400, has
    // no 29 February. The pair pins both century rules.
    EXPECT_EQ(utcTimestamp(951782400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(parseUtcTimestamp("2000-02-29T00:00:00Z"), 951782400);
    EXPECT_FALSE(parseUtcTimestamp("1900-02-29T00:00:00Z"));
    EXPECT_FALSE(parseUtcTimestamp("2026-12-21T24:00:00Z"));
    EXPECT_EQ(cardFingerprint(""), 0xcbf29ce484222325ULL);  // the FNV-1a offset basis
    // One byte takes one round, XOR first and then the multiplication. Swapping the two steps
    // would still pass the empty text above but not this one.
    EXPECT_EQ(cardFingerprint("a"), 0xaf63dc4c8601ec8cULL);
}

// The first argument is used only as an absolute path; null, empty or relative, it gives way to
// the home folder, and without a usable home there is no path at all.
TEST(HistoryPathTest, StateHomeThenHomeThenNothing) {
    EXPECT_EQ(historyPath("/s", "/h"), "/s/versekit/history.tsv");
    EXPECT_EQ(historyPath(nullptr, "/h"), "/h/.local/state/versekit/history.tsv");
    EXPECT_EQ(historyPath("relative", "/h"), "/h/.local/state/versekit/history.tsv");
    EXPECT_EQ(historyPath("", "/h"), "/h/.local/state/versekit/history.tsv");
    EXPECT_EQ(historyPath(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(historyPath(nullptr, ""), std::nullopt);
}

class HistoryFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X's, so it needs a writable string of its
        // own.
        std::string pattern = (fs::temp_directory_path() / "vk-history-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Reads the bytes as they are. A file that cannot be opened gives an empty text, so a
    // comparison with expected contents fails rather than throws.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir_;
};

TEST_F(HistoryFileTest, CreatesPrivateFoldersAndOneHeaderThenAppends) {
    const fs::path path = dir_ / "state" / "versekit" / "history.tsv";
    // The first run finds neither folders nor file and the second finds both, so creating and
    // appending are each tried once.
    for (int run = 0; run < 2; ++run) {
        HistoryFile history(path.string());
        history.record(sampleEvent());
        history.sessionEnded();
        EXPECT_EQ(history.failure(), "");
    }
    const std::string text = read(path);
    EXPECT_EQ(text.rfind(std::string(kHistoryHeader) + "\n", 0), 0u);
    // Searching from position 1 steps over the header at the start and finds a second one anywhere
    // later.
    EXPECT_EQ(text.find(kHistoryHeader, 1), std::string::npos);
    // One header and one event from each of the two runs make three lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "state" / "versekit").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(HistoryFileTest, ALineCutShortEarlierStaysOneDamagedLine) {
    const fs::path path = dir_ / "history.tsv";
    // The temporary stream closes at the end of the statement, so the cut line, with no newline
    // after it, is on disk before the history opens the file.
    std::ofstream(path) << kHistoryHeader << "\n2026-12-20T10:00:00Z\t/p/A.PAK\t1\t00";
    {
        HistoryFile history(path.string());
        history.record(sampleEvent());
    }
    const HistoryText text = readHistory(read(path));
    // Had the new event been joined to the cut line, both would be one damaged line and no event
    // would be left.
    ASSERT_EQ(text.events.size(), 1u);
    EXPECT_EQ(text.events[0].reference, "ROMANS 6:23");
    // Lines count from one with the header as the first, so the cut line is number 2.
    EXPECT_EQ(text.damagedLines, std::vector<std::size_t>{2});
}

TEST_F(HistoryFileTest, AnUnwritablePlaceIsReportedNeverThrown) {
    // A plain file in the place of a folder stops even root, whom missing permissions would not.
    std::ofstream(dir_ / "state") << "a file where the folder should be";
    HistoryFile history((dir_ / "state" / "versekit" / "history.tsv").string());
    EXPECT_NO_THROW(history.record(sampleEvent()));
    // Recording again after a failure must be as harmless as the first time.
    EXPECT_NO_THROW(history.record(sampleEvent()));
    EXPECT_NE(history.failure().find("Not a directory"), std::string::npos) << history.failure();
    HistoryFile nowhere("");
    nowhere.record(sampleEvent());
    EXPECT_NE(nowhere.failure(), "");
}

// XDG_STATE_HOME on a folder others share: whatever another user made there is never
// written through, and the drill says after the end why it kept no history.
TEST_F(HistoryFileTest, AFolderOrLinkSomeoneElseMadeIsNeverWrittenThrough) {
    const fs::path folder = dir_ / "versekit";
    const fs::path secret = dir_ / "secret";
    // arrange spoils the prepared folder in one way, and failure is the exact message expected:
    // the path at fault, then the reason.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string failure;
    };
    const Case cases[] = {
        {"a link as the history", [&] { fs::create_symlink(secret, folder / "history.tsv"); },
         (folder / "history.tsv").string() + ": a symbolic link, not followed"},
        {"a folder others may write to", [&] { fs::permissions(folder, fs::perms::all); },
         folder.string() + ": others may write to it"},
        {"a folder of another user", [&] { ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0); },
         folder.string() + ": belongs to another user"},
        // Whoever owns XDG_STATE_HOME could lead root's history into a folder of root's.
        {"a link as the folder",
         [&] {
             fs::remove(folder);
             fs::create_directory(dir_ / "elsewhere");
             // The link's target is private to its owner, so the link itself is the only ground
             // left for refusing.
             fs::permissions(dir_ / "elsewhere", fs::perms::owner_all);
             fs::create_symlink(dir_ / "elsewhere", folder);
         },
         folder.string() + ": a symbolic link, not followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a folder to another user takes root's rights, so other users skip this case.
        if (std::string(c.name) == "a folder of another user" && ::geteuid() != 0) continue;
        fs::remove_all(folder);
        fs::create_directory(folder);
        // Each case starts from a folder that would be accepted, whatever the umask, so a refusal
        // comes from what arrange changes.
        fs::permissions(folder, fs::perms::owner_all);
        std::ofstream(secret) << "root only\n";
        c.arrange();
        HistoryFile history((folder / "history.tsv").string());
        history.record(sampleEvent());
        history.finish();
        EXPECT_EQ(history.failure(), c.failure);
        EXPECT_EQ(read(secret), "root only\n");
        // symlink_status looks at the last name itself, not at what it points to: the link laid in
        // the first case may remain, but no regular history file may have appeared.
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "history.tsv")) &&
                     fs::is_regular_file(fs::symlink_status(folder / "history.tsv")));
    }
}

}  // namespace
}  // namespace vk
