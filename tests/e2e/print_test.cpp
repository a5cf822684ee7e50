// Printing through a real, private CUPS daemon to a socket printer inside the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cups_daemon.h"
#include "pty_terminal.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace vk::e2e {
namespace {

namespace fs = std::filesystem;

// The sixth line is "end" and lines two to five stay empty, so a printout that dropped or
// shortened blank lines would show up in the byte comparison.
std::string record(const std::string& reference, const std::string& first) {
    return buildRecord(reference, {first, "", "", "", "", "end"});
}

// Each test gets its own directory, daemon and terminal. Members are destroyed in reverse order,
// so the terminal goes before the daemon its program talks to.
class PrintTest : public ::testing::Test {
  protected:
    // CUPS clients take a default destination from LPDEST or PRINTER before asking the server, so
    // a developer's own settings could send the job to a queue that is not the test's.
    void SetUp() override {
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        std::string pattern = (fs::temp_directory_path() / "vk-print-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        // The stream is a temporary: the pack is flushed and closed at the end of this statement,
        // before any program can open it.
        std::ofstream(dir_ / "word.pak", std::ios::binary)
            << record("JOHN 3:16", "For God so loved") << record("PSALM 23:1", "The Lord");
        // A skip here leaves out the test body but not TearDown, which therefore also runs when no
        // daemon came up.
        if (!cups_.start()) GTEST_SKIP() << "cupsd is not available";
    }
    // The tests that freeze the daemon leave it frozen. It is thawed here, before the fixture's
    // members are destroyed, because a stopped process cannot act on a request to end.
    void TearDown() override {
        cups_.thaw();
        fs::remove_all(dir_);
    }

    void startProgram(const std::string& server) {
        // HOME points into the test's directory so that libcups finds no personal options or
        // default printer there.
        env_ = {"CUPS_SERVER=" + server, "HOME=" + dir_.string()};
        term_.start(VERSEKIT_BINARY, dir_.string(), env_);
        ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
        term_.send("x");
        ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    }
    // Must be called from the main menu. When it returns, the menu takes keys again, so calls can
    // follow one another.
    void expectCheckFails() {
        term_.send("3");
        EXPECT_TRUE(term_.waitForText(23, 20, "    Please Check Your Printer is ONLINE    "))
            << term_.dump();
        // The message is held for about 1.5 s; keys typed meanwhile are discarded by the menu.
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    }

    // The printer checked, the server stops answering, and word.pak is chosen: the
    // printout waits for the server to answer its job.
    void printWhileTheServerIsFrozen() {
        startProgram(cups_.server());
        term_.send("3");
        // The prompt shows that the printer check has passed. Freezing earlier would stall the
        // check instead, and freezing after the name is sent could let the job through.
        ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
        cups_.freeze();
        term_.send("word.pak\r");
        ASSERT_TRUE(term_.waitUntil([&] {
            return term_.dump().find("Loading word.pak") != std::string::npos;
        })) << term_.dump();
    }
    // What the print server was told the first job's document is, when ipptool can ask.
    void expectDocumentFormat(const std::string& format) {
        // The daemon is new for each test, so its first job has number 1.
        const std::string job = cups_.jobAttributes(1);
        if (job.empty()) return;
        // The newline closes the value: without it, "text/plain" would also match
        // "text/plain;charset=utf-8".
        EXPECT_NE(job.find("document-format-supplied (mimeMediaType) = " + format + "\n"),
                  std::string::npos)
            << job;
    }
    void expectTerminalRestored() {
        EXPECT_FALSE(term_.altScreen());
        EXPECT_TRUE(term_.modes().c_lflag & ECHO);
        EXPECT_TRUE(term_.modes().c_lflag & ICANON);
    }

    fs::path dir_;
    CupsDaemon cups_;
    PtyTerminal term_;
    std::vector<std::string> env_;
};

TEST_F(PrintTest, TheBytesAtThePrinterFollowThePaperLayout) {
    startProgram(cups_.server());
    term_.send("3");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("word.pak\r");
    ASSERT_TRUE(term_.waitForText(4, 33, "M A I N   M E N U", std::chrono::milliseconds(15000)))
        << term_.dump();
    std::string expected = "\r\n" + std::string(20, ' ') + " VERSE KEEPER - word.pak\r\n\r\n\r\n";
    for (auto [reference, first] :
         {std::pair{"JOHN 3:16", "For God so loved"}, std::pair{"PSALM 23:1", "The Lord"}}) {
        // The reference is padded to 15 columns and verse lines to 70: "JOHN 3:16" has 9
        // characters and gets 6 spaces, "end" gets 67.
        expected += std::string(reference) + std::string(15 - std::string(reference).size(), ' ') +
                    "\r\n\r\n";
        expected += std::string(first) + std::string(70 - std::string(first).size(), ' ') + "\r\n";
        for (int k = 0; k < 4; ++k) expected += std::string(70, ' ') + "\r\n";
        expected += "end" + std::string(67, ' ') + "\r\n\r\n\r\n";
    }
    // The menu can be back before the daemon has passed the job on to the socket, hence a wait for
    // the full length.
    EXPECT_EQ(cups_.received(expected.size()), expected);
    expectDocumentFormat("text/plain");
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// A Unicode pack reaches the printer as UTF-8 text, declared so to the print server.
TEST_F(PrintTest, AUnicodePackIsPrintedAsUtf8Text) {
    std::array<std::string, 6> lines = {"Ибо так возлюбил Бог мир", "하나님이 세상을"};
    std::ofstream(dir_ / "MEMORY.PKU", std::ios::binary)
        << buildUnicodeRecord("Ин 3:16", lines).bytes;
    startProgram(cups_.server());
    term_.send("3");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("MEMORY.PKU\r");
    ASSERT_TRUE(term_.waitForText(4, 33, "M A I N   M E N U", std::chrono::milliseconds(15000)))
        << term_.dump();
    std::string expected = "\r\n" + std::string(20, ' ') + " VERSE KEEPER - MEMORY.PKU\r\n\r\n\r\n";
    // Padding counts screen columns, not bytes: "Ин 3:16" is 9 bytes but 7 columns, so 8 spaces
    // make 15. Each Hangul syllable takes two columns: 7 syllables and a space are 15, and 55
    // spaces make 70.
    expected += "Ин 3:16" + std::string(8, ' ') + "\r\n\r\n";
    expected += "Ибо так возлюбил Бог мир" + std::string(46, ' ') + "\r\n";
    expected += "하나님이 세상을" + std::string(55, ' ') + "\r\n";
    for (int k = 0; k < 4; ++k) expected += std::string(70, ' ') + "\r\n";
    expected += "\r\n\r\n";
    EXPECT_EQ(cups_.received(expected.size()), expected);
    expectDocumentFormat("text/plain;charset=utf-8");
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

TEST_F(PrintTest, AStoppedOrRejectingQueueFailsTheCheck) {
    startProgram(cups_.server());
    ASSERT_EQ(cups_.admin("cupsdisable", {"vkq"}), 0);
    expectCheckFails();
    // Enabled again before the queue rejects jobs, so that the second failure can only come from
    // the rejection.
    ASSERT_EQ(cups_.admin("cupsenable", {"vkq"}), 0);
    ASSERT_EQ(cups_.admin("cupsreject", {"vkq"}), 0);
    expectCheckFails();
    ASSERT_EQ(cups_.admin("cupsaccept", {"vkq"}), 0);
    term_.send("3");
    EXPECT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("\r");
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
    // Nothing should arrive, so this gives stray bytes a second and a half to show up.
    EXPECT_EQ(cups_.received(1, 1500), "");  // a check alone prints nothing
}

TEST_F(PrintTest, NoDaemonFailsTheCheck) {
    cups_.stop();
    startProgram(cups_.server());
    expectCheckFails();
}

TEST_F(PrintTest, ADaemonThatGoesAwayEndsWithADeviceError) {
    startProgram(cups_.server());
    term_.send("3");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    // Stopped between the passed check and the job, so the failure has to surface while printing.
    cups_.stop();
    term_.send("word.pak\r");
    ASSERT_TRUE(term_.waitUntil(
        [&] { return term_.dump().find("Hit any key to return to system") != std::string::npos; },
        std::chrono::milliseconds(40000)))
        << term_.dump();
    EXPECT_NE(term_.dump().find("Device unavailable"), std::string::npos) << term_.dump();
    term_.send("x");
    EXPECT_EQ(term_.waitExit(), 1);  // the fatal report
    EXPECT_FALSE(term_.altScreen());
    // Searched again after the alternate screen is left: the error must remain readable on the
    // normal screen.
    EXPECT_NE(term_.dump().find("Device unavailable"), std::string::npos);
    EXPECT_TRUE(term_.modes().c_lflag & ECHO);
}

TEST_F(PrintTest, F1EndsAPrintoutThatWaitsForAServerThatStoppedAnswering) {
    printWhileTheServerIsFrozen();
    // "Loading" shows only that the name was taken; the extra second lets the program get into its
    // wait for the server.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    term_.sendF1();
    const auto pressed = std::chrono::steady_clock::now();
    EXPECT_EQ(term_.waitExit(std::chrono::milliseconds(5000)), 0) << term_.dump();
    // libcups waits up to a second of its own before its first time-out slice.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(2500));
    EXPECT_NE(term_.dump().find("May the Lord of peace Himself give"), std::string::npos)
        << term_.dump();
    expectTerminalRestored();
}

// The signal comes while the program waits inside the printing library, not in a key wait:
// the printout's next wait step sees it.
TEST_F(PrintTest, AQuitSignalEndsAPrintoutThatWaitsForAServerThatStoppedAnswering) {
    printWhileTheServerIsFrozen();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    term_.signal(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    // 128 + 15 = 143, the shell's convention for an end by signal. The restored terminal checked
    // below shows that the program tidied up first.
    EXPECT_EQ(term_.waitExit(std::chrono::milliseconds(5000)), 128 + SIGTERM) << term_.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(2500));
    expectTerminalRestored();
}

TEST_F(PrintTest, AServerThatStopsAnsweringEndsThePrintoutWithADeviceTimeout) {
    printWhileTheServerIsFrozen();
    // The clock starts once "Loading" is seen, perhaps after the program's own wait began, so the
    // measured time can fall a little short of it. The lower bound leaves room for that.
    const auto asked = std::chrono::steady_clock::now();
    // This limit lies above the 35 s bound below, so a report that is somewhat late fails there on
    // its measured time.
    ASSERT_TRUE(term_.waitUntil(
        [&] { return term_.dump().find("Hit any key to return to system") != std::string::npos; },
        std::chrono::milliseconds(45000)))
        << term_.dump();
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(waited, std::chrono::milliseconds(29000));
    EXPECT_LT(waited, std::chrono::milliseconds(35000));
    EXPECT_NE(term_.dump().find("Device timeout"), std::string::npos) << term_.dump();
    term_.send("x");
    EXPECT_EQ(term_.waitExit(), 1);  // the fatal report
    EXPECT_NE(term_.dump().find("Device timeout"), std::string::npos) << term_.dump();
    expectTerminalRestored();
}

}  // namespace
}  // namespace vk::e2e
