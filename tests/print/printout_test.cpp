// The printout on the recording printer: the paper layout, the check and the errors.
#include <gtest/gtest.h>

#include "formats/key_text.h"
#include "scenario.h"

namespace vk::test {
namespace {

// Builds the ten lines one card takes on paper: the reference filled to 15, a blank line, six
// verse lines of 70, then two blank lines. Only the first verse line carries text. Neither
// argument may be longer than its width, because the unsigned subtraction would wrap and the
// string of blanks could not be built. Widths here are bytes, so this helper suits plain ASCII
// only.
std::vector<std::string> cardLines(const std::string& reference, const std::string& first) {
    std::vector<std::string> lines = {reference + std::string(15 - reference.size(), ' '), ""};
    lines.push_back(first + std::string(70 - first.size(), ' '));
    for (int k = 1; k < 6; ++k) lines.push_back(std::string(70, ' '));
    lines.push_back("");
    lines.push_back("");
    return lines;
}

// The framework builds a new fixture for each test, so printer jobs, clock and files set through
// the scenario start fresh each time.
class PrintoutTest : public ::testing::Test {
  protected:
    void toMenu() {
        s.start();
        s.settle();
        s.keys("x");
    }
    // Must be called at the main menu. The "3" runs the printer check first, and only a check that
    // passes leads to the name prompt that takes the second batch of keys.
    void print(const std::string& name) {
        s.keys("3");
        s.keys(name + "\r");
    }
    Scenario s;
};

TEST_F(PrintoutTest, PaperLayoutOfAOneCardPack) {
    s.writeFile("word.pak", packRecord("JOHN 3:16", {"For God so loved"}));
    toMenu();
    print("word.pak");
    ASSERT_EQ(s.printer.jobs.size(), 1u);
    // Four lines come before the first card: the empty one sent by the printer check, the title
    // behind 20 blanks, and two blank ones.
    std::vector<std::string> expected = {"", std::string(20, ' ') + " VERSE KEEPER - word.pak", "",
                                         ""};
    for (const auto& line : cardLines("JOHN 3:16", "For God so loved")) expected.push_back(line);
    EXPECT_EQ(s.printer.jobs[0], expected);
    // 4 heading lines and 10 for the card. This also guards the helper, since a mistake in it
    // could otherwise go unnoticed in the expected text.
    EXPECT_EQ(expected.size(), 14u);
    EXPECT_TRUE(s.shown(13, 24, "PRINTING word.pak - PLEASE STANDBY"));
    // The printout ends with a fresh program: nothing is left to retest.
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
    EXPECT_EQ(s.app.s.cardCount, 0);
    s.keys("2");
    EXPECT_EQ(s.text(12, 24, 34), " NO VERSES/REFS TO BE RETESTED ON ");
}

TEST_F(PrintoutTest, ThreeCardsAndAPartialRecordInRecordOrder) {
    // The last record has 300 of its 441 bytes, more than half, so it counts as a third card. The
    // cut falls just after the separator of its fifth verse line at offset 299.
    s.writeFile("P.PAK", packRecord("A") + packRecord("B") + packRecord("C").substr(0, 300));
    toMenu();
    print("P.PAK");
    ASSERT_EQ(s.printer.jobs.size(), 1u);
    const auto& job = s.printer.jobs[0];
    // 4 heading lines and 3 cards of 10 make 34, so the references stand at 4, 14 and 24.
    ASSERT_EQ(job.size(), 34u);
    EXPECT_EQ(job[4], "A" + std::string(14, ' '));
    EXPECT_EQ(job[14], "B" + std::string(14, ' '));
    EXPECT_EQ(job[24], "C" + std::string(14, ' '));
    EXPECT_EQ(job[30], std::string(70, ' '));  // the missing part of the partial record
}

// The printout of a Unicode pack is UTF-8 throughout, laid out as the classic one with its
// widths in columns: a wide character takes two of them.
TEST_F(PrintoutTest, AUnicodePackPrintsInUtf8WithWidthsInColumns) {
    // The fills follow from columns, not bytes. The reference has two wide syllables and five
    // narrow characters, 9 columns, so 6 blanks reach 15. The Korean line takes 15 columns and
    // gets 55 blanks; the Russian one takes 16 and gets 54.
    s.writeFile("MEMORY.PKU", unicodeRecord("요한 3:16", {"하나님이 세상을", "Ибо так возлюбил"}));
    toMenu();
    print("MEMORY.PKU");
    ASSERT_EQ(s.printer.jobs.size(), 1u);
    std::vector<std::string> expected = {"",
                                         std::string(20, ' ') + " VERSE KEEPER - MEMORY.PKU",
                                         "",
                                         "",
                                         "요한 3:16" + std::string(6, ' '),
                                         "",
                                         "하나님이 세상을" + std::string(55, ' '),
                                         "Ибо так возлюбил" + std::string(54, ' ')};
    for (int k = 2; k < 6; ++k) expected.push_back(std::string(70, ' '));
    expected.push_back("");
    expected.push_back("");
    EXPECT_EQ(s.printer.jobs[0], expected);
    // Only the check line before the pack was chosen is of the code page; it is empty.
    std::vector<PrintText> forms(expected.size(), PrintText::Utf8);
    forms[0] = PrintText::CodePage437;
    EXPECT_EQ(s.printer.jobForms[0], forms);
    EXPECT_TRUE(s.shown(13, 24, "PRINTING MEMORY.PKU - PLEASE STANDBY"));
}

TEST_F(PrintoutTest, AFailingCheckShowsItsMessageAndTheMenuWaits) {
    s.printer.offline = true;
    toMenu();
    // Counted before the key, so that the later comparison sees only what the failed check itself
    // put on the screen.
    const int presents = s.console.presents;
    s.keys("3");
    EXPECT_EQ(s.text(23, 20, 43), "    Please Check Your Printer is ONLINE    ");
    EXPECT_EQ(s.attribute(23, 20), 0x4F);
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
    EXPECT_LE(s.console.presents, presents + 2);  // the message, no redraw of the menu
    // The mode has already changed although the check failed, while the menu is still the screen
    // shown.
    EXPECT_EQ(s.app.s.sessionMode, SessionMode::Print);
    s.printer.offline = false;
    // The same key tries the check again. Once the printer answers, the name prompt appears with
    // no restart needed.
    s.keys("3");
    EXPECT_EQ(s.text(22, 25, 18), "Memory Pack Name? ");
    EXPECT_TRUE(s.printer.jobs.empty());
}

// Each "3" runs a check that sends an empty line, and the empty name then abandons the printout.
// Those lines must not pile up: the later job has one empty line at index 0 and its title at index
// 1, where leftovers would push the title down.
TEST_F(PrintoutTest, ACheckWithoutAPrintoutPrintsNothing) {
    toMenu();
    s.keys("3");
    s.keys("\r");  // an empty name: back to the menu
    s.keys("3");
    s.keys("\r");
    EXPECT_TRUE(s.printer.jobs.empty());
    s.writeFile("P.PAK", packRecord("A"));
    print("P.PAK");
    ASSERT_EQ(s.printer.jobs.size(), 1u);
    EXPECT_EQ(s.printer.jobs[0][0], "");
    EXPECT_EQ(s.printer.jobs[0][1].substr(20), " VERSE KEEPER - P.PAK");
}

// The pack was in use by the drill just before, and printing it again must neither raise the
// damaged-pack alarm nor lose lines: 4 of heading and 10 for the card.
TEST_F(PrintoutTest, RightAfterADrillAHealthyPackPrintsWithoutAnAlarm) {
    s.writeFile("P.PAK", packRecord("A"));
    toMenu();
    s.keys("1");
    s.keys("P.PAK\r");
    s.keys("1");
    s.keys(" ");
    s.keys("1");
    s.keys("x");
    print("P.PAK");
    EXPECT_FALSE(s.shown(12, 10, " Your Selected Dirivide"));
    ASSERT_EQ(s.printer.jobs.size(), 1u);
    EXPECT_EQ(s.printer.jobs[0].size(), 14u);
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
}

TEST_F(PrintoutTest, F1DuringThePrintoutEndsItAtTheNextStep) {
    std::string bytes;
    for (int i = 0; i < 50; ++i) bytes += packRecord("CARD " + std::to_string(i));
    s.writeFile("P.PAK", bytes);
    // The printer moves the scenario's own clock forward as it prints, which lets a key press fall
    // due in the middle of a job.
    s.printer.clock = &s.clock;
    s.printer.lineTime = Micros(1000);  // a slow printer
    toMenu();
    s.keys("3");
    // At 1000 microseconds a line, a press at 30500 falls between the 30th and 31st line. The
    // upper limit of 42 leaves room to finish a card of ten lines, far from the 504 lines of the
    // whole pack.
    s.console.typeThenPress("P.PAK\r", Micros(30500), key::kF1);
    s.settle();
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.text(9, 22, 35), "May the Lord of peace Himself give ");
    // Stopped within a card of the key press, not after the whole pack.
    EXPECT_GE(s.printer.linesSent, 30);
    EXPECT_LE(s.printer.linesSent, 42);
    // A printout that was broken off is not recorded as a job.
    EXPECT_TRUE(s.printer.jobs.empty());
}

TEST_F(PrintoutTest, APrinterErrorInThePrintoutEndsWithItsReport) {
    s.writeFile("P.PAK", packRecord("A") + packRecord("B"));
    toMenu();
    // Set once the menu is up. Six lines let the single line of the check through but are fewer
    // than the 24 this pack needs, so the error strikes inside the printout.
    s.printer.failAfterLines = 6;
    print("P.PAK");
    EXPECT_NE(s.screenText().find("Out of paper"), std::string::npos) << s.screenText();
    // Unlike a failed check, which leaves the menu waiting, an error during the printout ends the
    // program after a key.
    s.keys("x");
    EXPECT_TRUE(s.ended());
}

}  // namespace
}  // namespace vk::test
