// versekit --review, the real binary in a pseudo-terminal: a week of history in the
// test's own state folder, the cards due in each direction, the grades it adds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "formats/grade_history.h"
#include "pty_terminal.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace vk::e2e {
namespace {

namespace fs = std::filesystem;

std::string card(const std::string& reference, const std::string& verse) {
    return buildRecord(reference, {verse, "", "", "", "", ""});
}

bool asking(const PtyTerminal& term) {
    return term.text(19, 15, 39) == "        SAY VERSE AND REFERENCE OUTLOUD";
}
bool showingNewCard(const PtyTerminal& term) {
    return term.text(7, 6, 5) == " NEW ";
}
// Waits for the next card, and goes on from its first showing when it is new.
void passNewCard(PtyTerminal& term) {
    EXPECT_TRUE(term.waitUntil([&] { return asking(term) || showingNewCard(term); }))
        << term.dump();
    if (!showingNewCard(term)) return;
    term.send(" ");
    EXPECT_TRUE(term.waitUntil([&] { return asking(term) && !showingNewCard(term); }))
        << term.dump();
}

class ReviewE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-e2e-review-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path history() const { return dir_ / "state" / "versekit" / "history.tsv"; }
    void start(const std::vector<std::string>& arguments) {
        term_.start(VERSEKIT_BINARY, dir_.string(), {"XDG_STATE_HOME=" + (dir_ / "state").string()},
                    arguments);
    }
    // Answers the question on screen correctly; its reference.
    std::string answer() { return answer(term_); }
    static std::string answer(PtyTerminal& term) {
        passNewCard(term);
        EXPECT_TRUE(term.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"))
            << term.dump();
        term.send(" ");
        EXPECT_TRUE(term.waitForText(19, 15, " 1 - CORRECT")) << term.dump();
        std::string reference = term.text(7, 36, 15);
        reference.erase(reference.find_last_not_of(' ') + 1);
        term.send("1");
        return reference;
    }
    // Waits for the end of a drill's direction and leaves it.
    void endOfDrill() {
        ASSERT_TRUE(term_.waitForText(19, 18, "  You have been quizzed with all verses/refs"))
            << term_.dump();
        term_.send("x");
    }

    void reviewAWeek(const std::vector<std::string>& schedule, const std::set<std::string>& forward,
                     const std::set<std::string>& backward);

    fs::path dir_;
    PtyTerminal term_;
};

// A week of history as both schedules read it: the cards due in each direction are asked, the
// grades go to the history with each card's own pack, and a second start finds nothing due.
void ReviewE2eTest::reviewAWeek(const std::vector<std::string>& schedule,
                                const std::set<std::string>& forward,
                                const std::set<std::string>& backward) {
    const std::string a1 = card("JOHN 3:16", "For God so loved the world"),
                      a2 = card("ROMANS 6:23", "For the wages of sin is death"),
                      b1 = card("PSALM 23:1", "The LORD is my shepherd");
    std::ofstream(dir_ / "GOSPEL.PAK", std::ios::binary) << a1 + a2;
    std::ofstream(dir_ / "psalms.pak", std::ios::binary) << b1;
    fs::create_directories(history().parent_path());
    std::ofstream out(history(), std::ios::binary);
    out << kHistoryHeader << "\n";
    const std::time_t now = std::time(nullptr);
    auto grade = [&](const std::string& record, int daysAgo, Direction d, Grade g) {
        GradeEvent e;
        e.time = now - daysAgo * 86400;
        e.pack = "/elsewhere/DUE.PAK";
        e.card = 1;
        e.fingerprint = cardFingerprint(record);
        e.reference = record.substr(0, record.find("  "));
        e.direction = d;
        e.grade = g;
        out << historyLine(e);
    };
    const Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;
    for (Direction d : {R, V}) {
        grade(a1, 7, d, Grade::Correct);
        grade(a1, 1, d, Grade::Missed);   // due again today
        grade(a2, 2, d, Grade::Correct);  // box 2, due today; FSRS: 2.3 days of stability
        grade(a2, 1, d, Grade::Correct);  // early: practice to the boxes, a review to FSRS
    }
    grade(b1, 3, R, Grade::Correct);  // due from reference to verse only
    grade(b1, 1, V, Grade::Correct);
    out << "a torn line\n";
    out.close();
    const std::size_t before = 10;  // grades

    std::vector<std::string> arguments = {"--review"};
    arguments.insert(arguments.end(), schedule.begin(), schedule.end());
    start(arguments);
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(1, 38, "DUE TODAY")) << term_.dump();
    std::set<std::string> asked;
    for (std::size_t i = 0; i < forward.size(); ++i) asked.insert(answer());
    EXPECT_EQ(asked, forward);
    endOfDrill();
    asked.clear();
    for (std::size_t i = 0; i < backward.size(); ++i) asked.insert(answer());
    EXPECT_EQ(asked, backward);
    endOfDrill();
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.send("6");
    EXPECT_EQ(term_.waitExit(), 0);

    std::ifstream in(history());
    std::vector<GradeEvent> written;
    for (std::string line; std::getline(in, line);)
        if (auto e = parseHistoryLine(line)) written.push_back(*e);
    written.erase(written.begin(), written.begin() + before);
    ASSERT_EQ(written.size(), forward.size() + backward.size());
    const std::string gospel = fs::canonical(dir_ / "GOSPEL.PAK").string();
    for (const GradeEvent& e : written) {
        EXPECT_EQ(e.pack, e.reference == "PSALM 23:1" ? fs::canonical(dir_ / "psalms.pak").string()
                                                      : gospel);
        EXPECT_EQ(e.card, e.reference == "ROMANS 6:23" ? 2 : 1);
    }

    // Started again: what was just done is not asked again today.
    PtyTerminal again;
    arguments.insert(arguments.end(), {"--new", "0"});
    again.start(VERSEKIT_BINARY, dir_.string(), {"XDG_STATE_HOME=" + (dir_ / "state").string()},
                arguments);
    ASSERT_TRUE(again.waitForText(25, 30, "Press Any Key to Continue")) << again.dump();
    again.send("x");
    ASSERT_TRUE(again.waitUntil([&] {
        return again.dump().find("NOTHING IS DUE FOR REVIEW TODAY") != std::string::npos;
    })) << again.dump();
    again.sendF1();
    EXPECT_EQ(again.waitExit(), 0);
}

TEST_F(ReviewE2eTest, AWeekOfHistoryByLeitnersBoxes) {
    reviewAWeek({"--schedule", "leitner"}, {"JOHN 3:16", "ROMANS 6:23", "PSALM 23:1"},
                {"JOHN 3:16", "ROMANS 6:23"});
}

// By default FSRS: ROMANS 6:23's early answer yesterday was a review that raised its stability
// to 7 days; PSALM 23:1, 2.3 days of stability from its one answer, is due after 2 days.
TEST_F(ReviewE2eTest, AWeekOfHistoryByFsrsByDefault) {
    reviewAWeek({}, {"JOHN 3:16", "PSALM 23:1"}, {"JOHN 3:16"});
}

// The parameters versekit-pack fit keeps beside the history schedule the program's review: a
// card answered right yesterday, 2.3 days of stability by the defaults, is due today by
// parameters that give a first Good half a day.
TEST_F(ReviewE2eTest, TheParametersKeptBesideTheHistoryScheduleTheReview) {
    const std::string a = card("JOHN 3:16", "For God so loved the world");
    std::ofstream(dir_ / "GOSPEL.PAK", std::ios::binary) << a;
    fs::create_directories(history().parent_path());
    GradeEvent e;
    e.time = std::time(nullptr) - 86400;
    e.pack = "/elsewhere/GOSPEL.PAK";
    e.card = 1;
    e.fingerprint = cardFingerprint(a);
    e.reference = "JOHN 3:16";
    e.direction = Direction::ReferenceToVerse;
    e.grade = Grade::Correct;
    std::ofstream(history(), std::ios::binary) << kHistoryHeader << "\n" << historyLine(e);
    std::string w = "w";
    for (double v :
         {0.212,  1.2931, 0.5,    8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
          1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542})
        w += "\t" + std::to_string(v);
    for (const bool kept : {false, true}) {
        if (kept) std::ofstream(history().parent_path() / "fsrs-parameters.tsv") << w << "\n";
        PtyTerminal term;
        term.start(VERSEKIT_BINARY, dir_.string(), {"XDG_STATE_HOME=" + (dir_ / "state").string()},
                   {"--review", "--direction", "ref"});
        ASSERT_TRUE(term.waitForText(25, 30, "Press Any Key to Continue")) << term.dump();
        term.send("x");
        if (kept) {
            EXPECT_EQ(answer(term), "JOHN 3:16");
        } else {
            ASSERT_TRUE(term.waitUntil([&] {
                return term.dump().find("NOTHING IS DUE FOR REVIEW TODAY") != std::string::npos;
            })) << term.dump();
        }
        term.sendF1();
        EXPECT_EQ(term.waitExit(), 0) << kept;
    }
}

// A study session as the terminal shows it: a miss asked again until it is answered right,
// counted on the status bar, and a grade given by mistake taken back with F2; the history
// holds each answer of its kind, and the undo.
TEST_F(ReviewE2eTest, AMissRelearnedAndAGradeTakenBack) {
    const std::string a = card("JOHN 3:16", "For God so loved the world"),
                      b = card("ROMANS 6:23", "For the wages of sin is death");
    std::ofstream(dir_ / "GOSPEL.PAK", std::ios::binary) << a + b;
    fs::create_directories(history().parent_path());
    {
        std::ofstream out(history(), std::ios::binary);
        out << kHistoryHeader << "\n";
        for (const std::string* record : {&a, &b})
            for (Direction d : {Direction::ReferenceToVerse, Direction::VerseToReference}) {
                GradeEvent e;
                // Due today from reference to verse only.
                e.time = std::time(nullptr) -
                         (d == Direction::ReferenceToVerse ? 3 : 1) * std::time_t{86400};
                e.pack = "/elsewhere/GOSPEL.PAK";
                e.card = 1;
                e.fingerprint = cardFingerprint(*record);
                e.reference = record->substr(0, record->find("  "));
                e.direction = d;
                e.grade = Grade::Correct;
                out << historyLine(e);
            }
    }
    start({"--review"});
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"))
        << term_.dump();
    term_.send(" ");
    ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
    std::string first = term_.text(7, 36, 15);
    first.erase(first.find_last_not_of(' ') + 1);
    term_.send("2");  // meant as a 1
    ASSERT_TRUE(term_.waitForText(20, 15, "            F2 TAKES BACK THE LAST GRADE"))
        << term_.dump();
    EXPECT_EQ(term_.text(2, 38, 10), " AGAIN = 1") << term_.dump();
    term_.sendFunctionKey(2);
    ASSERT_TRUE(term_.waitForText(2, 38, " AGAIN = 0")) << term_.dump();
    EXPECT_TRUE(term_.waitForText(20, 15, std::string(52, ' '))) << term_.dump();
    term_.send(" ");
    ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
    EXPECT_EQ(term_.text(7, 36, static_cast<int>(first.size())), first)
        << term_.dump();  // asked again
    term_.send("2");      // now missed for real
    const std::string second = answer();
    EXPECT_NE(second, first);
    // No other card left: the miss at once, marked, until it is answered right.
    ASSERT_TRUE(term_.waitForText(7, 6, " AGAIN ")) << term_.dump();
    EXPECT_EQ(answer(), first);
    ASSERT_TRUE(term_.waitForText(19, 18, "  You have been quizzed with all verses/refs"))
        << term_.dump();
    EXPECT_EQ(term_.text(2, 38, 10), " AGAIN = 0") << term_.dump();
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.send("6");
    EXPECT_EQ(term_.waitExit(), 0);

    std::ifstream in(history());
    std::string kinds;
    for (std::string line; std::getline(in, line);)
        if (auto e = parseHistoryLine(line); e && e->time > std::time(nullptr) - 3600) {
            static const char* const kNames[] = {"drill", "retest", "relearn", "undo"};
            kinds += (e->reference == first ? "first " : "second ") +
                     std::string(kNames[static_cast<int>(e->kind)]) + " " +
                     (e->grade == Grade::Correct ? "correct" : "missed") + "; ";
        }
    EXPECT_EQ(kinds,
              "first drill missed; first undo missed; first drill missed; second drill correct; "
              "first relearn correct; ");
}

// A classic pack and a Unicode one: the terminal shows both kinds of card, each as its
// characters, and their lines fill the frame as a classic line does.
TEST_F(ReviewE2eTest, ClassicAndUnicodeCardsInOneReview) {
    std::ofstream(dir_ / "GOSPEL.PAK", std::ios::binary) << card("JOHN 3:16", "caf\x82");
    std::ofstream(dir_ / "RUSSIAN.PKU", std::ios::binary)
        << buildUnicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,", "", "", "", "", ""}).bytes;
    start({"--review"});
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(1, 38, "DUE TODAY")) << term_.dump();
    std::set<std::string> verses;
    for (int i = 0; i < 2; ++i) {
        answer();
        verses.insert(term_.text(8, 6, 25));
        EXPECT_EQ(term_.text(8, 76, 2), " │") << term_.dump();
    }
    EXPECT_EQ(verses,
              (std::set<std::string>{"café" + std::string(21, ' '), "Ибо так возлюбил Бог мир,"}));
    // New cards: from verse to reference they start the next day.
    endOfDrill();
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// The samples copied in beside a pack of the user's own, and one pack named for the review
// in one direction: its cards due, reference to verse alone, each named by its pack on the
// status bar; the tutorial and the other pack are left alone.
TEST_F(ReviewE2eTest, ANamedPackInOneDirection) {
    for (const char* sample : {"TUTORIAL.PAK", "PRACTICE.PAK"})
        fs::copy_file(fs::path(SAMPLES_DIR) / sample, dir_ / sample);
    const std::string psalm = card("PSALM 119:105", "Thy word is a lamp unto my feet");
    std::ofstream(dir_ / "PSALMS.PAK", std::ios::binary)
        << psalm + card("PSALM 23:1", "The LORD is my shepherd");
    fs::create_directories(history().parent_path());
    {
        // PSALM 119:105 learned both ways two days ago: due both ways today.
        std::ofstream out(history(), std::ios::binary);
        out << kHistoryHeader << "\n";
        for (Direction d : {Direction::ReferenceToVerse, Direction::VerseToReference}) {
            GradeEvent e;
            e.time = std::time(nullptr) - 2 * 86400;
            e.pack = "/elsewhere/PSALMS.PAK";
            e.card = 1;
            e.fingerprint = cardFingerprint(psalm);
            e.reference = "PSALM 119:105";
            e.direction = d;
            e.grade = Grade::Correct;
            out << historyLine(e);
        }
    }
    start({"--review", "PSALMS.PAK", "--direction", "ref"});
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    std::set<std::string> asked;
    for (int i = 0; i < 2; ++i) {
        passNewCard(term_);
        EXPECT_EQ(term_.text(2, 1, 37), "PSALMS.PAK" + std::string(27, ' ')) << term_.dump();
        EXPECT_EQ(term_.foreground(2, 1), 4);  // blue on light grey, as the status bar's counts
        EXPECT_EQ(term_.background(2, 1), 7);
        EXPECT_EQ(term_.text(7, 36, 5), "PSALM") << term_.dump();  // the reference asked
        asked.insert(answer());
    }
    EXPECT_EQ(asked, (std::set<std::string>{"PSALM 119:105", "PSALM 23:1"}));
    endOfDrill();
    // No verse-to-reference part: the main menu follows.
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.send("6");
    EXPECT_EQ(term_.waitExit(), 0);

    std::ifstream in(history());
    std::vector<GradeEvent> written;
    for (std::string line; std::getline(in, line);)
        if (auto e = parseHistoryLine(line)) written.push_back(*e);
    ASSERT_EQ(written.size(), 4u);
    for (std::size_t i = 2; i < written.size(); ++i) {
        EXPECT_EQ(written[i].pack, fs::canonical(dir_ / "PSALMS.PAK").string());
        EXPECT_EQ(written[i].direction, Direction::ReferenceToVerse);
    }
}

// The peak resident memory of a running program so far, in KiB; 0 once it is gone.
long peakKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string label = "VmHWM:";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(label, 0) == 0) return std::stol(line.substr(label.size()));
    return 0;
}

// A pack of 20 GiB that holds no data (it costs the disk nothing) beside real ones: the
// review reads of it what a drill of it loads, in the memory of the review without it, and
// goes on; F1 and the quit signals end the program at once, while the packs are read too.
// A program that read the pack whole is stopped as soon as its memory passes the bound.
TEST_F(ReviewE2eTest, AHugeSparsePackCostsNoMemoryAndTheProgramStillEndsAtOnce) {
    std::ofstream(dir_ / "GOSPEL.PAK", std::ios::binary)
        << card("JOHN 3:16", "For God so loved the world") +
               card("ROMANS 6:23", "For the wages of sin is death");
    const auto limit = std::chrono::milliseconds(5000);
    // The program past its title; false when it never showed it.
    auto startReview = [this](PtyTerminal& term) {
        term.start(VERSEKIT_BINARY, dir_.string(), {"XDG_STATE_HOME=" + (dir_ / "state").string()},
                   {"--review"});
        if (!term.waitForText(25, 30, "Press Any Key to Continue")) return false;
        term.send("x");
        return true;
    };
    // The peak memory once the review's first question is shown; more than `bound` where
    // it is not shown before the memory passes the bound or the time is up.
    auto firstQuestion = [&](PtyTerminal& term, long bound) {
        long peak = 0;
        const bool asked = term.waitUntil(
            [&] {
                peak = std::max(peak, peakKib(term.pid()));
                return peak > bound || asking(term) || showingNewCard(term);
            },
            limit);
        return asked ? peak : std::max(peak, bound + 1);
    };

    PtyTerminal alone;
    ASSERT_TRUE(startReview(alone)) << alone.dump();
    const long baseline = firstQuestion(alone, 1L << 30);
    ASSERT_LT(baseline, 1L << 30) << alone.dump();
    EXPECT_EQ(alone.text(1, 38, 9), "DUE TODAY");
    alone.signal(SIGTERM);
    EXPECT_EQ(alone.waitExit(limit), 128 + SIGTERM);

    { std::ofstream(dir_ / "SPARSE.PAK"); }
    fs::resize_file(dir_ / "SPARSE.PAK", std::uintmax_t{20} << 30);
    const long bound = baseline + 16 * 1024;
    PtyTerminal beside;
    ASSERT_TRUE(startReview(beside)) << beside.dump();
    // Stopped here when it fails: the destructor ends a program that reads on.
    ASSERT_LE(firstQuestion(beside, bound), bound) << "bound " << bound << beside.dump();
    EXPECT_EQ(beside.text(1, 38, 9), "DUE TODAY") << beside.dump();
    answer(beside);
    passNewCard(beside);
    beside.signal(SIGTERM);
    EXPECT_EQ(beside.waitExit(limit), 128 + SIGTERM) << beside.dump();

    // Soon after the title's key: while the packs are read, in a program that takes long
    // over them (F1 is armed once the title is left).
    for (const int ending : {0, SIGTERM, SIGHUP, SIGINT}) {
        PtyTerminal term;
        ASSERT_TRUE(startReview(term)) << term.dump();
        term.waitUntil([&] { return term.text(25, 30, 25) != "Press Any Key to Continue"; },
                       std::chrono::milliseconds(500));
        if (ending == 0)
            term.sendF1();
        else
            term.signal(ending);
        int status = -1;
        long peak = 0;
        for (auto until = std::chrono::steady_clock::now() + limit;
             status == -1 && peak <= bound && std::chrono::steady_clock::now() < until;) {
            peak = std::max(peak, peakKib(term.pid()));
            status = term.waitExit(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(status, ending == 0 ? 0 : 128 + ending) << ending << term.dump();
        EXPECT_LE(peak, bound) << ending;
    }
}

TEST_F(ReviewE2eTest, WrongUseIsAUsageError) {
    const std::vector<std::string> wrong[] = {{"--new", "5"},
                                              {"--review", "--new"},
                                              {"--review", "--new", "five"},
                                              {"--review", "--new", "-1"},
                                              {"--review", "--bogus"},
                                              {"--reviews"},
                                              {"MARCH.PAK"},
                                              {"--review", "march.txt"},
                                              {"--direction", "ref"},
                                              {"--review", "--direction", "sideways"},
                                              {"--review", "--schedule", "sm2"},
                                              {"--review", "--retention", "0.5"},
                                              {"--review", "--retention", "90%"},
                                              {"--schedule", "leitner"}};
    for (const auto& arguments : wrong) {
        PtyTerminal term;
        term.start(VERSEKIT_BINARY, dir_.string(), {}, arguments);
        EXPECT_EQ(term.waitExit(), 2) << arguments.back();
        EXPECT_NE(term.dump().find("usage: versekit [--review [PACK...] [--direction "
                                   "ref|verse|both] [--new N]"),
                  std::string::npos)
            << term.dump();
    }
    // The help, longer than a screen, read whole from a pipe.
    std::string help;
    FILE* pipe = ::popen((std::string(VERSEKIT_BINARY) + " --help").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        help.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0);
    for (const char* line :
         {"--new N", "--direction D", "--schedule S", "--retention R",
          "F2 takes back the last grade", "Esc at the end box returns to the main menu"})
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
}

}  // namespace
}  // namespace vk::e2e
