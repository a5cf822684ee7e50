// The real binary in a real pseudo-terminal, read cell by cell through libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "pty_terminal.h"

namespace vk::e2e {
namespace {

namespace fs = std::filesystem;

// ANSI indexes of the colours the program uses.
constexpr int kAnsiBlue = 4, kAnsiRed = 1, kAnsiLightGrey = 7, kAnsiBrightWhite = 15,
              kAnsiBlack = 0, kAnsiYellow = 11;

// Base of all the suites here: a temporary folder that is also the program's HOME, a terminal, and
// the ways to the common starting points. The derived suites only add a parameter.
class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-e2e-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The tests work on copies, so nothing the program writes beside a pack reaches the sample
    // folder.
    void copySamples() {
        for (const auto& entry : fs::directory_iterator(SAMPLES_DIR))
            fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
    void startProgram(const std::vector<std::string>& environment = {}) {
        term_.start(VERSEKIT_BINARY, dir_.string(), environment);
    }
    // Each key is sent only when the screen that expects it is complete. A failed ASSERT ends this
    // helper but not the test that called it.
    void toMainMenu() {
        ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
        term_.send("x");
        ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    }
    // From the main menu to the card entry's name prompt.
    void toCardEntryPrompt() {
        term_.send("4");
        ASSERT_TRUE(term_.waitForText(4, 33, "E D I T   M E N U")) << term_.dump();
        term_.send("2");
        ASSERT_TRUE(term_.waitUntil([&] {
            return term_.dump().find("Packet to Edit: ") != std::string::npos;
        })) << term_.dump();
    }
    // To be called after waitExit(). The text must stand on the normal screen, with the cursor at
    // the start of the row below its last line, where a shell would go on.
    void expectFarewellLeftBehind() {
        EXPECT_FALSE(term_.altScreen());
        EXPECT_EQ(term_.text(9, 22, 35), "May the Lord of peace Himself give ") << term_.dump();
        EXPECT_EQ(term_.text(11, 22, 27), "way.  The Lord be with You.");
        EXPECT_EQ(term_.foreground(9, 22), kAnsiYellow);
        EXPECT_EQ(term_.cursor().row, 12);
        EXPECT_EQ(term_.cursor().column, 1);
        expectModesRestored();
    }
    void expectModesRestored() {
        const termios now = term_.modes();
        const termios& before = term_.initialModes();
        // Checked on their own as well, because the comparisons below would also hold if the
        // terminal had started without echo and line mode.
        EXPECT_TRUE(now.c_lflag & ECHO);
        EXPECT_TRUE(now.c_lflag & ICANON);
        EXPECT_EQ(now.c_iflag, before.c_iflag);
        EXPECT_EQ(now.c_oflag, before.c_oflag);
        EXPECT_EQ(now.c_cflag, before.c_cflag);
        EXPECT_EQ(now.c_lflag, before.c_lflag);
        // The control characters too: a changed VMIN, VTIME or interrupt key would upset the shell
        // afterwards.
        for (int i = 0; i < NCCS; ++i) EXPECT_EQ(now.c_cc[i], before.c_cc[i]) << i;
    }

    fs::path dir_;
    PtyTerminal term_;
};

TEST_F(TerminalTest, TitleAndMainMenuInPositionAndColour) {
    startProgram();
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    EXPECT_TRUE(term_.altScreen());
    // The desk, a banner block and its shadow.
    EXPECT_EQ(term_.background(2, 2), kAnsiBlue);
    EXPECT_EQ(term_.background(3, 3), kAnsiLightGrey);
    EXPECT_EQ(term_.background(14, 7), kAnsiBlack);
    EXPECT_EQ(term_.text(1, 1, 1), "┌");
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    EXPECT_EQ(term_.text(4, 33, 17), "M A I N   M E N U");
    EXPECT_EQ(term_.text(10, 24, 29), " 1  BEGIN VERSE KEEPER DRILL ");
    EXPECT_EQ(term_.text(20, 24, 30), " 6  EXIT VERSE KEEPER PROGRAM ");
    // The number's plate is red from column 24 to 26; from column 27, the blank before "BEGIN",
    // the black of the choice's text begins.
    EXPECT_EQ(term_.background(10, 24), kAnsiRed);
    EXPECT_EQ(term_.foreground(10, 25), kAnsiBrightWhite);
    EXPECT_EQ(term_.background(10, 27), kAnsiBlack);
    EXPECT_EQ(term_.text(25, 32, 20), "Press Your Selection");
    EXPECT_EQ(term_.text(3, 31, 1), "╒");
}

TEST_F(TerminalTest, F1LeavesTheFarewellOnTheNormalScreen) {
    startProgram();
    toMainMenu();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
    expectFarewellLeftBehind();
}

TEST_F(TerminalTest, ChoiceSixAndInstructions) {
    startProgram();
    toMainMenu();
    term_.send("5");
    ASSERT_TRUE(term_.waitForText(7, 9, "                     VERSE KEEPER INSTRUCTIONS"))
        << term_.dump();
    // A lone Esc, which is also the first byte of longer key sequences, must still be taken as a
    // key of its own.
    term_.send("\x1b");
    ASSERT_TRUE(term_.waitForText(4, 33, "M A I N   M E N U")) << term_.dump();
    // Choice 6 has to leave the terminal just as F1 does, so the same check follows.
    term_.send("6");
    EXPECT_EQ(term_.waitExit(), 0);
    expectFarewellLeftBehind();
}

// The grade history is the user's: written behind the screens, and a failure to keep it
// is told on standard error once the program has ended.
enum class HistoryCase { Kept, Blocked, TurnedOff };
class HistoryTest : public TerminalTest, public ::testing::WithParamInterface<HistoryCase> {};

// One drill with one correct grade, run three ways: with a usable state folder, with a file in
// that folder's place, and with the history turned off. Only the second may end with a message.
TEST_P(HistoryTest, AGradeGoesIntoTheHistoryOrItsFailureIsToldAtTheEnd) {
    const bool blocked = GetParam() == HistoryCase::Blocked;
    const fs::path state = dir_ / "state";
    // A plain file at this path makes it impossible to create folders below it, even for root,
    // whom missing permissions would not stop.
    if (blocked) std::ofstream(state) << "a file where the folder should be";
    copySamples();
    std::vector<std::string> environment = {"XDG_STATE_HOME=" + state.string()};
    if (GetParam() == HistoryCase::TurnedOff) environment.push_back("VERSEKIT_HISTORY=off");
    startProgram(environment);
    toMainMenu();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("PRACTICE.PAK\r");
    ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"));
    term_.send(" ");
    ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
    term_.send("1");
    // Waits until the grade is counted on screen, so that F1 can't arrive before it.
    ASSERT_TRUE(term_.waitForText(2, 18, " # CORRECT = 1 ")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
    // Standard error goes to the same terminal. The message is found here only if it was written
    // after the program's own screen was left.
    const bool told =
        term_.dump().find("versekit: the grade history was not kept: ") != std::string::npos;
    EXPECT_EQ(told, blocked) << term_.dump();
    if (GetParam() == HistoryCase::TurnedOff) {
        // Turned off means that not even the folder is created.
        EXPECT_FALSE(fs::exists(state));
    }
    if (GetParam() == HistoryCase::Kept) {
        std::ifstream in(state / "versekit" / "history.tsv");
        std::string header, line, more;
        // The file must hold the header and exactly one grade: a third line would make the next
        // check fail.
        EXPECT_TRUE(std::getline(in, header) && std::getline(in, line));
        EXPECT_FALSE(std::getline(in, more));
        EXPECT_NE(line.find("\tref-to-verse\tdrill\tcorrect"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(EachCase, HistoryTest,
                         ::testing::Values(HistoryCase::Kept, HistoryCase::Blocked,
                                           HistoryCase::TurnedOff));

// The sound device is opened after the first tone is asked for, on a thread of its own: a
// device that writes into a file shows that the real binary opens it and that the refusal
// tone at the main menu reaches it (every click reaching it is the sound code's own test).
TEST_F(TerminalTest, TonesReachTheSoundDevice) {
    const fs::path tones = dir_ / "tones.raw";
    // ALSA reads .asoundrc from HOME, which is this folder. It redefines the default device as one
    // that writes raw samples into the file and passes them on to the null device.
    std::ofstream(dir_ / ".asoundrc") << "pcm.!default { type file slave.pcm null file \""
                                      << tones.string() << "\" format raw }\n";
    startProgram();
    toMainMenu();
    ASSERT_TRUE(term_.waitUntil([&] { return fs::exists(tones); }));  // opened at the click
    // "9" is no choice of the main menu, so it is answered with the refusal tone.
    term_.send("9");
    ::usleep(400000);  // the refusal tone is heard to its end
    term_.send("9");   // the file device writes what was played when the next tone starts
    // Most of the refusal tone's 3,633 frames of 16 bits (3 ticks at 22,050 Hz): the file
    // device writes out what it has played by whole periods.
    constexpr std::uintmax_t kRefusalBytes = 2 * 3000;
    EXPECT_TRUE(term_.waitUntil([&] {
        return fs::exists(tones) && fs::file_size(tones) >= kRefusalBytes;
    })) << (fs::exists(tones) ? fs::file_size(tones) : 0);
    std::ifstream in(tones, std::ios::binary);
    std::int16_t sample = 0;
    std::set<int> levels;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) levels.insert(sample);
    // A square wave at one volume has just two levels. Any other sample, such as a zero for
    // silence, would show up here as a third.
    EXPECT_EQ(levels, (std::set<int>{-6000, 6000}));
    term_.send("6");
    EXPECT_EQ(term_.waitExit(), 0);
}

class SignalTest : public TerminalTest, public ::testing::WithParamInterface<int> {};

// waitExit() gives 128 plus the signal both for a program that exits with that status and for one
// the signal killed. The farewell and the restored modes show that the program handled the signal:
// SIGINT, 2, gives 130.
TEST_P(SignalTest, RestoresTheTerminal) {
    startProgram();
    toMainMenu();
    term_.signal(GetParam());
    EXPECT_EQ(term_.waitExit(), 128 + GetParam());
    expectFarewellLeftBehind();
}

INSTANTIATE_TEST_SUITE_P(QuitSignals, SignalTest,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT));

// The parameters are the signal and whether it arrives in an input field (true) or during a
// message pause (false).
class SignalWhileWaitingTest : public TerminalTest,
                               public ::testing::WithParamInterface<std::tuple<int, bool>> {};

// During a message pause and in an editor field too: the signal ends the wait at once.
TEST_P(SignalWhileWaitingTest, EndsAtOnceAndRestoresTheTerminal) {
    const auto [signo, inField] = GetParam();
    {
        startProgram();
        toMainMenu();
        if (inField) {
            toCardEntryPrompt();
            // No Enter follows, so the program is still reading the field when the signal comes.
            term_.send("HALF");
        } else {
            // Nothing has been missed yet, so the choice to retest only shows a message and holds
            // it for a while.
            term_.send("2");
            ASSERT_TRUE(term_.waitForText(12, 24, " NO VERSES/REFS TO BE RETESTED ON "))
                << term_.dump();
        }
        term_.signal(signo);
        // One second instead of the usual five, so that a program that first sits out a longer
        // wait fails here.
        EXPECT_EQ(term_.waitExit(std::chrono::milliseconds(1000)), 128 + signo);
        EXPECT_FALSE(term_.altScreen());
        expectModesRestored();
    }
}

// Four signals in two places make eight runs.
INSTANTIATE_TEST_SUITE_P(QuitSignals, SignalWhileWaitingTest,
                         ::testing::Combine(::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT),
                                            ::testing::Bool()));

class SignalBeforeWaitTest : public TerminalTest,
                             public ::testing::WithParamInterface<std::tuple<int, int>> {};

// Sent a moment after the key that leaves the title, the signal lands while the main menu is
// drawn or as its key wait begins: a wait without a time-out must still see it.
TEST_P(SignalBeforeWaitTest, EndsAtOnceAndRestoresTheTerminal) {
    const auto [signo, delayMicroseconds] = GetParam();
    startProgram();
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    term_.signal(signo);
    EXPECT_EQ(term_.waitExit(std::chrono::milliseconds(1000)), 128 + signo) << term_.dump();
    EXPECT_FALSE(term_.altScreen());
    expectModesRestored();
}

INSTANTIATE_TEST_SUITE_P(QuitSignals, SignalBeforeWaitTest,
                         ::testing::Combine(::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT),
                                            ::testing::Values(0, 300, 3000)));

// Bracketed paste mode is on from the start and off again on every way out: the end, a quit
// signal and a crash.
class PasteModeTest : public TerminalTest, public ::testing::WithParamInterface<int> {};

TEST_P(PasteModeTest, IsOnWhileTheProgramRunsAndOffOnEveryWayOut) {
    const int signo = GetParam();
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // the crash leaves no core behind
    startProgram();
    toMainMenu();
    const std::string on = "\x1b[?2004h";
    const std::string off = "\x1b[?2004l";
    EXPECT_NE(term_.output().find(on), std::string::npos);
    EXPECT_EQ(term_.output().find(off), std::string::npos);
    if (signo == 0)
        term_.send("6");
    else
        term_.signal(signo);
    EXPECT_EQ(term_.waitExit(), signo == 0 ? 0 : 128 + signo);
    const std::size_t lastOn = term_.output().rfind(on);
    EXPECT_NE(term_.output().find(off, lastOn), std::string::npos);
    EXPECT_FALSE(term_.altScreen());
}

INSTANTIATE_TEST_SUITE_P(WaysOut, PasteModeTest, ::testing::Values(0, SIGTERM, SIGHUP, SIGSEGV));

class RefusedTerminalTest : public TerminalTest,
                            public ::testing::WithParamInterface<const char*> {};

// A terminal that cannot place the cursor is refused as one without a description: its
// message alone, nothing drawn, the terminal left as it was.
TEST_P(RefusedTerminalTest, EndsWithStatusOneAndDrawsNothing) {
    startProgram({std::string("TERM=") + GetParam()});
    EXPECT_EQ(term_.waitExit(), 1) << term_.dump();
    const std::string message = "versekit: cannot use this terminal (is TERM set correctly?)";
    EXPECT_EQ(term_.row(1), message + std::string(80 - message.size(), ' ')) << term_.dump();
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(term_.row(r), std::string(80, ' ')) << term_.dump();
    EXPECT_FALSE(term_.altScreen());
    expectModesRestored();
}

INSTANTIATE_TEST_SUITE_P(Terminals, RefusedTerminalTest,
                         ::testing::Values("dumb", "vk-no-such-terminal"));

struct OutputCase {
    const char* what;
    const char* redirection;  // of the shell that starts the program
    const char* message;
};

class ScreenOutputTest : public TerminalTest, public ::testing::WithParamInterface<OutputCase> {};

// A screen that cannot go to the terminal (standard output closed, or a file) ends the program
// at once with its reason, before curses takes the keyboard out of line mode.
TEST_P(ScreenOutputTest, EndsWithStatusOneAndTheReason) {
    const OutputCase& c = GetParam();
    term_.start("/bin/sh", dir_.string(), {},
                {"-c", std::string("exec \"$0\" ") + c.redirection, VERSEKIT_BINARY});
    EXPECT_EQ(term_.waitExit(std::chrono::milliseconds(3000)), 1) << term_.dump();
    const std::string message = std::string("versekit: ") + c.message;
    EXPECT_EQ(term_.row(1), message + std::string(80 - message.size(), ' ')) << term_.dump();
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(term_.row(r), std::string(80, ' ')) << term_.dump();
    EXPECT_FALSE(term_.altScreen());
    expectModesRestored();
    if (fs::exists(dir_ / "screen.txt")) {
        EXPECT_EQ(fs::file_size(dir_ / "screen.txt"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ScreenOutputTest,
    ::testing::Values(OutputCase{"Closed", ">&-",
                                 "no standard output: the screen needs a terminal"},
                      OutputCase{"AFile", "> screen.txt", "standard output is not a terminal"}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(TerminalTest, TheFatalReportEndsWithStatusOne) {
    startProgram();
    toMainMenu();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    // The folder doesn't exist, which is a different error from a missing file in a folder that
    // does.
    term_.send("nowhere/X.PAK\r");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.dump().find("Hit any key to return to system") != std::string::npos;
    })) << term_.dump();
    term_.send("x");
    EXPECT_EQ(term_.waitExit(), 1);
    // Read after the exit, so the report must have been left where the user can still see it.
    EXPECT_NE(term_.dump().find("Path not found"), std::string::npos) << term_.dump();
    expectModesRestored();
}

TEST_F(TerminalTest, DrillsASamplePack) {
    copySamples();
    startProgram();
    toMainMenu();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    EXPECT_NE(term_.dump().find("PRACTICE.PAK"), std::string::npos);
    term_.send("PRACTICE.PAK\r");
    ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
    term_.send("1");
    // The sample pack has five cards. The third is graded 2, missed, and the others 1, so 4 of 5
    // correct must show as 80.
    for (int card = 0; card < 5; ++card) {
        ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"))
            << term_.dump();
        EXPECT_EQ(term_.text(1, 38, 12), "PRACTICE.PAK");
        term_.send(" ");
        ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
        term_.send(card == 2 ? "2" : "1");
    }
    ASSERT_TRUE(term_.waitForText(19, 18, "  You have been quizzed with all verses/refs  "))
        << term_.dump();
    EXPECT_EQ(term_.text(2, 1, 80).substr(0, 13), " # ASKED = 5 ");
    EXPECT_EQ(term_.text(2, 52, 4), " 80 ");
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(4, 33, "M A I N   M E N U")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// A terminal shrunk at the grade prompt hides the card behind the size notice: what is
// typed at the notice is dropped, and the card still waits for its grade once the screen
// is back. F1 still leaves, and the farewell is left cut to the small terminal.
TEST_F(TerminalTest, KeysTypedAtTheSizeNoticeAreDropped) {
    copySamples();
    startProgram();
    toMainMenu();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("PRACTICE.PAK\r");
    ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"))
        << term_.dump();
    term_.send(" ");
    ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
    // Kept in order to prove later that the same card is back, not the next one.
    const std::string card = term_.text(7, 36, 15);
    const auto noticeShown = [&] {
        return term_.row(1).find("needs a terminal of at least 80 columns") != std::string::npos;
    };
    term_.resize(20, 70);
    ASSERT_TRUE(term_.waitUntil(noticeShown)) << term_.dump();
    term_.send("1");
    // A condition that never holds makes this a pause of 300 ms that goes on reading output. If
    // the terminal grew back at once, the "1" might be read only then and would grade the card.
    term_.waitUntil([] { return false; }, std::chrono::milliseconds(300));  // it is read
    term_.resize(25, 80);
    ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
    EXPECT_EQ(term_.text(7, 36, 15), card);
    // The score line is still blank, so the key typed at the notice was not kept for later.
    EXPECT_EQ(term_.text(2, 1, 13), std::string(13, ' '));  // nothing graded
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(2, 18, " # CORRECT = 1 ")) << term_.dump();
    ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE")) << term_.dump();
    // Shrunk again, now at the next question, to see that F1 is the key that still works behind
    // the notice.
    term_.resize(20, 70);
    ASSERT_TRUE(term_.waitUntil(noticeShown)) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
    EXPECT_FALSE(term_.altScreen());
    // These lines start at column 22 and end by column 57, so they fit whole into the 70 columns
    // left.
    EXPECT_EQ(term_.text(9, 22, 35), "May the Lord of peace Himself give ") << term_.dump();
    EXPECT_EQ(term_.text(10, 22, 36), "you peace at all times and in every ");
    expectModesRestored();
}

// The parameter is the TERM value, since the terminal description decides which sequences are
// known as keys.
class KeyTest : public TerminalTest, public ::testing::WithParamInterface<const char*> {};

// Keys whose sequences hold digits, or an Esc and a digit, must arrive as one key each.
TEST_P(KeyTest, ForeignKeysAtTheGradePromptChangeNothing) {
    copySamples();
    // Replaces the TERM that PtyTerminal::start() sets, because the extra variables are applied
    // last.
    startProgram({std::string("TERM=") + GetParam()});
    toMainMenu();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("PRACTICE.PAK\r");
    ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
    term_.send(
        "\x1b"
        "1");  // Alt+1 chooses no direction
    // The plain digit chooses the direction. Had Alt+1 been split into Esc and "1", the screen
    // would already have moved on.
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"))
        << term_.dump();
    term_.send(" ");
    ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
    // Ctrl+Up, Alt+2, F12, Up as sent in application mode, and Alt+Down. Split into single bytes,
    // the "1" in the first would grade the card as correct and the "2" in the second as missed.
    const char* foreign[] = {"\x1b[1;5A",
                             "\x1b"
                             "2",
                             "\x1b[24~", "\x1bOA", "\x1b[1;3B"};
    for (const char* sequence : foreign) term_.send(sequence);
    // Nothing is graded: a key the program knows still gets its answer afterwards.
    term_.send("3");
    ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE")) << term_.dump();
    // The score line stays blank: neither the foreign keys nor "3" counted as a grade.
    EXPECT_EQ(term_.text(2, 1, 13), std::string(13, ' '));
    term_.send(" ");
    ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(2, 18, " # CORRECT = 1 ")) << term_.dump();
    // One card asked after the first real grade confirms that nothing was counted before it.
    EXPECT_EQ(term_.text(2, 1, 13), " # ASKED = 1 ");
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// The bytes of one key may arrive apart, and a lone Esc is still Esc after the delay.
TEST_F(TerminalTest, TheConsoleReadsKeysAsTheyArrive) {
    startProgram();
    toMainMenu();
    term_.send("4");
    ASSERT_TRUE(term_.waitForText(4, 33, "E D I T   M E N U")) << term_.dump();
    term_.send("1");
    // find() == 0 asks for the text at the very start of the row, not just anywhere in it.
    ASSERT_TRUE(term_.waitUntil([&] { return term_.row(3).find("<ESC> for MENU") == 0; }))
        << term_.dump();
    term_.send("\x1b");
    ASSERT_TRUE(term_.waitForText(4, 33, "E D I T   M E N U")) << term_.dump();
    term_.send("2");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.dump().find("Packet to Edit: ") != std::string::npos;
    })) << term_.dump();
    term_.send("K.PAK\r");
    ASSERT_TRUE(term_.waitForText(1, 1, "K.PAK - Scripture Card # 1 ")) << term_.dump();
    // Ctrl+Up in two pieces 5 ms apart, characters that are control codes in code page 437,
    // and Backspace as 127.
    term_.send("\x1b[1;");
    ::usleep(5000);
    term_.send("5A");
    // In code page 437 the note is 13 (Enter), the arrow 27 (Esc) and the last sign 8 (Backspace).
    // Taken for keys they would end the field, leave it or delete a character. They must be
    // dropped instead: "A", then "B" removed by 127, then "C" leaves "AC".
    term_.send("A\u266a\u2190B\x7f\u25d8C");
    ASSERT_TRUE(term_.waitForText(3, 20, "AC.............")) << term_.dump();
    // The half-typed field must survive the size notice: after growing back, the same text and
    // heading are expected.
    term_.resize(20, 60);
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.row(1).find("needs a terminal of at least 80 columns") != std::string::npos;
    })) << term_.dump();
    term_.resize(25, 80);
    ASSERT_TRUE(term_.waitForText(3, 20, "AC.............")) << term_.dump();
    EXPECT_EQ(term_.text(1, 1, 27), "K.PAK - Scripture Card # 1 ");
    // Ends the program from inside the field, with the card unsaved.
    term_.signal(SIGTERM);
    EXPECT_EQ(term_.waitExit(), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyTest,
                         ::testing::Values("xterm-256color", "screen-256color"));

// A paste of 3,000 characters at the reference, "y" and line breaks among them: it fills the
// reference alone, and no card is written.
TEST_F(TerminalTest, APasteAtCardEntryFillsTheReferenceAndConfirmsNoCard) {
    startProgram();
    toMainMenu();
    toCardEntryPrompt();
    term_.send("P.PAK\r");
    ASSERT_TRUE(term_.waitForText(3, 1, "LINE 1 Reference : ...............")) << term_.dump();
    std::string text;
    while (text.size() < 3000) text += "John 3:16\r\ny\r\n";
    term_.sendPaste(text);
    ASSERT_TRUE(term_.waitForText(3, 20, "John 3:16 y Joh")) << term_.dump();
    term_.send("\r");
    ASSERT_TRUE(term_.waitForText(4, 1, "LINE 2 : ......")) << term_.dump();
    EXPECT_EQ(term_.text(4, 10, 70), std::string(70, '.'));
    EXPECT_EQ(fs::file_size(dir_ / "P.PAK"), 0u);
    term_.signal(SIGTERM);
    EXPECT_EQ(term_.waitExit(), 128 + SIGTERM);
    EXPECT_EQ(fs::file_size(dir_ / "P.PAK"), 0u);
}

// Goes the whole way round: cards typed in the editor, the file they make, and a drill that reads
// them back.
TEST_F(TerminalTest, CreatesAPackInTheEditorAndDrillsIt) {
    startProgram();
    toMainMenu();
    toCardEntryPrompt();
    term_.send("MINE.PAK\r");
    ASSERT_TRUE(term_.waitForText(1, 1, "MINE.PAK - Scripture Card # 1 ")) << term_.dump();
    const char* cards[2][2] = {{"FIRST 1:1", "The first card"}, {"SECOND 2:2", "The second card"}};
    for (int c = 0; c < 2; ++c) {
        // Enter ends the reference, then six more end the verse's lines: the one with text and
        // five empty ones.
        term_.send(std::string(cards[c][0]) + "\r" + cards[c][1] + "\r\r\r\r\r\r");
        ASSERT_TRUE(term_.waitForText(11, 1, "Is everything correct ?  (Y/N)?")) << term_.dump();
        term_.send("y");
        ASSERT_TRUE(term_.waitUntil([&] { return term_.row(12).find("Any more verses") == 0; }))
            << term_.dump();
        // "y" asks for the second card; "n" after it ends the entry and returns to the edit menu.
        term_.send(c == 0 ? "y" : "n");
    }
    ASSERT_TRUE(term_.waitForText(4, 33, "E D I T   M E N U")) << term_.dump();
    // Each card is a record of 441 bytes, so two cards make 882; anything appended beyond them
    // would show here.
    EXPECT_EQ(fs::file_size(dir_ / "MINE.PAK"), 2u * 441);
    term_.send("4");
    ASSERT_TRUE(term_.waitForText(4, 33, "M A I N   M E N U")) << term_.dump();
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("MINE.PAK\r");
    ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
    // Direction 2 shows the verse first, so the loop reads the verse at the question and the
    // reference only after the answer is revealed.
    term_.send("2");
    std::set<std::string> seen;
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE")) << term_.dump();
        seen.insert(term_.text(8, 6, 15));
        term_.send(" ");
        ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
        seen.insert(term_.text(7, 36, 10));
        term_.send("1");
    }
    // All four texts in one set, whatever the order of the cards. The blanks at the end are the
    // padding inside the widths read above: 15 columns for verses and 10 for references.
    EXPECT_EQ(seen, (std::set<std::string>{"The first card ", "The second card", "FIRST 1:1 ",
                                           "SECOND 2:2"}));
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

}  // namespace
}  // namespace vk::e2e
