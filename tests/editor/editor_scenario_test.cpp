// The pack editor on the in-memory console, checked against the pack file bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include "formats/key_text.h"
#include "ordinary_user.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "scenario.h"

namespace vk::test {
namespace {

// Drives the whole program from title screen to pack file: keys go in through a Scenario, and the
// checks read screen cells and the bytes on disk. Screen rows and columns count from 1, so text(4,
// 33, 17) is 17 columns of row 4 from column 33. Files a test needs beforehand are put in the
// scenario's folder before toEditMenu() starts the program, and each test gets a new fixture, so
// no pack carries over.
class EditorTest : public ::testing::Test {
  protected:
    // Any key passes the title, then 4 on the main menu opens the editor. A failed ASSERT in here
    // returns from this helper only, so the calling test still runs on and its later checks may
    // fail too.
    void toEditMenu() {
        s.start();
        s.settle();
        s.keys("x");
        s.keys("4");
        ASSERT_EQ(s.text(4, 33, 17), "E D I T   M E N U") << s.screenText();
    }
    // Types the seven lines of a card, each ended with Enter.
    void typeCard(const std::string& reference, const std::vector<std::string>& lines) {
        s.keys(reference + "\r");
        // Lines the caller leaves out are sent as a bare Enter, so the card is always completed
        // and the Y/N question comes up. With {"one"}, "one" is followed by five empty lines.
        for (int k = 0; k < 6; ++k)
            s.keys((k < static_cast<int>(lines.size()) ? lines[k] : "") + "\r");
    }
    Scenario s;
};

TEST_F(EditorTest, EditMenuLayoutAndKeys) {
    toEditMenu();
    EXPECT_EQ(s.text(10, 24, 37), " 1  Show Memory Packs (PAKs) On Disk ");
    EXPECT_EQ(s.text(16, 24, 31), " 4  RETURN To The MAIN Program ");
    EXPECT_EQ(s.text(25, 32, 20), "Press Your Selection");
    // The exit key is off inside the editor, so the F1 sent below must not end the program; it is
    // armed again once the main menu is back.
    EXPECT_FALSE(s.ui.exitKeyArmed());
    // None of these is a choice of this menu: they must neither sound a tone nor leave it.
    for (const std::string& k :
         {std::string("0"), std::string("7"), std::string("q"), key::kEsc, key::kDown, key::kF1})
        s.keys(k);
    EXPECT_EQ(s.tones.tones.size(), 2u);  // only the clicks of the title and the main menu
    EXPECT_FALSE(s.ended());
    s.keys("5");
    s.keys("z");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
    s.keys("1");
    EXPECT_EQ(s.row(3).substr(0, 14), "<ESC> for MENU");
    s.keys("q");
    s.press(key::kEsc);
    s.settle();
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
    s.keys("4");
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
    EXPECT_TRUE(s.ui.exitKeyArmed());
    EXPECT_TRUE(s.app.s.cardArraysExist);
}

// A record is 441 bytes: a reference of 15, then six lines of 71, each a separator followed by 70
// columns of text (15 + 6 * 71 = 441).
TEST_F(EditorTest, CreatesAPackByteForByte) {
    toEditMenu();
    s.keys("2");
    EXPECT_EQ(s.row(3).substr(0, 37), "Name of Verse Keeper Packet to Edit: ");
    s.keys("NEW.PAK\r");
    EXPECT_EQ(s.row(1).substr(0, 29), "NEW.PAK - Scripture Card # 1 ");
    EXPECT_EQ(s.text(3, 1, 34), "LINE 1 Reference : ...............");
    // The four empty lines in the middle check that a blank line keeps its place in the record
    // instead of letting the last line move up.
    typeCard("JOHN 3:16", {"For God so loved the world", "", "", "", "", "last line"});
    EXPECT_EQ(s.text(11, 1, 31), "Is everything correct ?  (Y/N)?");
    EXPECT_EQ(s.readFile("NEW.PAK"), "");  // nothing before the card is confirmed
    s.keys("y");
    const std::string expected =
        packRecord("JOHN 3:16", {"For God so loved the world", "", "", "", "", "last line"});
    EXPECT_EQ(s.readFile("NEW.PAK"), expected);
    EXPECT_EQ(expected.size(), 441u);
    // "JOHN 3:16" fills bytes 0 to 8, six blanks pad it to 15, and the first separator stands at
    // byte 15.
    EXPECT_EQ(expected.substr(9, 7), "      \\");
    s.keys("n");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
    // Leaving card entry must also let go of the open pack, not just change the screen.
    EXPECT_FALSE(s.app.s.editPackFile.has_value());
}

// The number of the next card comes from what the file already holds: 12 records make the new one
// card 13, written at byte 12 * 441 with the earlier bytes untouched.
TEST_F(EditorTest, AppendsToATwelveCardPack) {
    s.writeFile("OLD.PAK", packOf(12));
    const std::string before = s.readFile("OLD.PAK");
    toEditMenu();
    s.keys("2");
    s.keys("OLD.PAK\r");
    EXPECT_EQ(s.row(1).substr(0, 30), "OLD.PAK - Scripture Card # 13 ");
    typeCard("NEW", {"new line"});
    // A capital Y confirms just as the small one does elsewhere.
    s.keys("Y");
    std::string after = s.readFile("OLD.PAK");
    ASSERT_EQ(after.size(), 13u * 441);
    EXPECT_EQ(after.substr(0, 12 * 441), before);
    EXPECT_EQ(after.substr(12 * 441), packRecord("NEW", {"new line"}));
    s.keys("y");
    EXPECT_EQ(s.row(1).substr(0, 30), "OLD.PAK - Scripture Card # 14 ");
}

// N opens the correction of a single line, and the question then comes back. The file stays empty
// through any number of rounds; the Y at the end writes the card once, with all the corrections in
// it.
TEST_F(EditorTest, CorrectionLoopRefusesOtherKeysAndNoWritesNothing) {
    toEditMenu();
    s.keys("2");
    s.keys("C.PAK\r");
    typeCard("WRONG", {"one"});
    s.keys("n");
    const int bells = s.console.bells;
    // Only 1 to 7 name a line of the card, so each of these three keys costs one bell and the
    // prompt stays.
    s.keys("8");
    s.keys("0");
    s.keys("q");
    EXPECT_EQ(s.console.bells, bells + 3);
    EXPECT_EQ(s.text(12, 1, 30), "Enter Line Number to Edit >>> ");
    s.keys("1");
    EXPECT_EQ(s.text(12, 31, 3), " 1 ");
    s.keys("RIGHT\r");
    EXPECT_EQ(s.readFile("C.PAK"), "");
    s.keys("n");
    // Line numbers count the reference as 1, so 3 is the second verse line, which was left empty
    // until now.
    s.keys("3");
    s.keys("three\r");
    EXPECT_EQ(s.readFile("C.PAK"), "");
    s.keys("y");
    EXPECT_EQ(s.readFile("C.PAK"), packRecord("RIGHT", {"one", "three"}));
}

// ---- corrections on the card screen

// What a row shows from column 1: UTF-8 text and the columns it takes; the rest is blank.
struct Shown {
    Shown(const char* ascii) : Shown(std::string(ascii)) {}
    Shown(std::string ascii) : text(std::move(ascii)), columns(static_cast<int>(text.size())) {}
    Shown(std::string utf8, int width) : text(std::move(utf8)), columns(width) {}
    std::string text;
    int columns;
};

// A line's text as the field leaves it: filled with spaces to the line's width.
Shown field(int line, const Shown& typed) {
    const int width = line == 1 ? kReferenceWidth : kVerseWidth;
    return {typed.text + std::string(width - typed.columns, ' '), width};
}

// Row 13 of a correction: the line's prompt and field, without the "LINE n" label.
Shown retypedRow(int line, const Shown& typed) {
    const std::string prompt = line == 1 ? "Reference : " : ": ";
    const Shown text = field(line, typed);
    return {prompt + text.text, static_cast<int>(prompt.size()) + text.columns};
}

// Rows 3 to 9: each line with its label and prompt, as first typed.
std::vector<Shown> cardRows(const std::vector<Shown>& lines) {
    std::vector<Shown> rows;
    for (int line = 1; line <= 7; ++line) {
        const std::string label = "LINE" + numberText(line);
        const Shown retyped = retypedRow(line, lines[line - 1]);
        rows.push_back({label + retyped.text, static_cast<int>(label.size()) + retyped.columns});
    }
    return rows;
}

class CardCorrectionTest : public EditorTest {
  protected:
    void expectRow(int r, const Shown& shown) {
        EXPECT_EQ(s.text(r, 1, shown.columns), shown.text) << "row " << r << "\n" << s.screenText();
        const int rest = kColumns - shown.columns;
        EXPECT_EQ(s.text(r, shown.columns + 1, rest), std::string(rest, ' ')) << "row " << r << "\n"
                                                                              << s.screenText();
    }
    void expectAllInWhiteOnBlue() {
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                if (s.attribute(r, c) != 0x1F) {
                    ADD_FAILURE() << "row " << r << " column " << c << ": " << s.attribute(r, c);
                    return;
                }
    }
    // The question asked again after a correction of `line`: the card as it stood before it
    // on rows 3 to 9, the first question answered N on row 11, the prompt on row 12, the
    // line typed again on row 13, the question on row 24, every other row blank.
    void expectAskedAgain(const std::vector<Shown>& card, int line, const Shown& typed) {
        expectRow(2, "");
        for (int k = 0; k < 7; ++k) expectRow(3 + k, card[k]);
        expectRow(10, "");
        expectRow(11, "Is everything correct ?  (Y/N)?n");
        expectRow(12, "Enter Line Number to Edit >>> " + numberText(line));
        expectRow(13, retypedRow(line, typed));
        for (int r = 14; r <= 23; ++r) expectRow(r, "");
        expectRow(24, "Is everything correct ?  (Y/N)?");
        expectRow(25, "");
        expectAllInWhiteOnBlue();
        EXPECT_EQ(s.ui.screen().cursorRow(), 24);
    }
    // Y on row 24: its line end scrolls rows 1 to 24 up by one, and the next question stands
    // on row 24 below the answer, the line typed again intact above.
    void expectConfirmedAfter(const std::vector<Shown>& card, int line, const Shown& typed) {
        expectRow(1, "");
        for (int k = 0; k < 7; ++k) expectRow(2 + k, card[k]);
        expectRow(9, "");
        expectRow(10, "Is everything correct ?  (Y/N)?n");
        expectRow(11, "Enter Line Number to Edit >>> " + numberText(line));
        expectRow(12, retypedRow(line, typed));
        for (int r = 13; r <= 22; ++r) expectRow(r, "");
        expectRow(23, "Is everything correct ?  (Y/N)?y");
        expectRow(24, "Any more verses  (Y/N)?");
        expectRow(25, "");
        expectAllInWhiteOnBlue();
    }
};

struct OneCorrection {
    const char* name;
    int line;
    std::string keys;   // a full field ends without Enter
    std::string typed;  // what the field holds
};

void PrintTo(const OneCorrection& c, std::ostream* out) {
    *out << c.name;
}

class OneCorrectionTest : public CardCorrectionTest,
                          public ::testing::WithParamInterface<OneCorrection> {};

TEST_P(OneCorrectionTest, TakesRowsTwelveAndThirteenAndTheQuestionRowTwentyFour) {
    const OneCorrection& c = GetParam();
    const std::vector<std::string> verse = {"one", "two", "three", "four", "five", "six"};
    toEditMenu();
    s.keys("2");
    s.keys("C.PAK\r");
    typeCard("ROM 12:2", verse);
    const std::vector<Shown> asTyped =
        cardRows({"ROM 12:2", "one", "two", "three", "four", "five", "six"});
    s.keys("n");
    s.keys(std::to_string(c.line));
    s.keys(c.keys);
    expectAskedAgain(asTyped, c.line, c.typed);
    EXPECT_EQ(s.readFile("C.PAK"), "");
    s.keys("y");
    expectConfirmedAfter(asTyped, c.line, c.typed);
    std::string reference = "ROM 12:2";
    std::vector<std::string> corrected = verse;
    (c.line == 1 ? reference : corrected[c.line - 2]) = c.typed;
    EXPECT_EQ(s.readFile("C.PAK"), packRecord(reference, corrected));
    s.keys("n");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
}

INSTANTIATE_TEST_SUITE_P(
    CardEntry, OneCorrectionTest,
    ::testing::Values(OneCorrection{"AVerseLine", 5, "FOUR\r", "FOUR"},
                      OneCorrection{"TheReference", 1, "ROMANS 12:2\r", "ROMANS 12:2"},
                      OneCorrection{"AFullReference", 1, "ROMANS 12:1-2AB", "ROMANS 12:1-2AB"},
                      OneCorrection{"AFullLastLine", 7, std::string(70, 'w'), std::string(70, 'w')},
                      OneCorrection{"ALineMadeEmpty", 2, "\r", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Further corrections each start from the card as corrected so far, in the first one's rows:
// none is hidden under its question, and the next card starts afresh.
TEST_F(CardCorrectionTest, EveryFurtherCorrectionTakesTheFirstOnesRows) {
    toEditMenu();
    s.keys("2");
    s.keys("C.PAK\r");
    typeCard("ROM 12:2", {"one", "two", "three", "four", "five", "six"});
    std::vector<Shown> lines = {"ROM 12:2", "one", "two", "three", "four", "five", "six"};
    s.keys("n");
    s.keys("5");
    s.keys("FOUR\r");
    expectAskedAgain(cardRows(lines), 5, "FOUR");
    lines[4] = "FOUR";
    s.keys("n");
    const int bells = s.console.bells;
    s.keys("9");  // refused: the prompt again on its own row
    EXPECT_EQ(s.console.bells, bells + 1);
    expectRow(12, "Enter Line Number to Edit >>> ");
    s.keys("1");
    s.keys("ROMANS 12:2\r");
    expectAskedAgain(cardRows(lines), 1, "ROMANS 12:2");
    lines[0] = "ROMANS 12:2";
    s.keys("n");
    s.keys("5");
    s.keys("four, again\r");
    expectAskedAgain(cardRows(lines), 5, "four, again");
    EXPECT_EQ(s.readFile("C.PAK"), "");
    s.keys("y");
    expectConfirmedAfter(cardRows(lines), 5, "four, again");
    EXPECT_EQ(s.readFile("C.PAK"),
              packRecord("ROMANS 12:2", {"one", "two", "three", "four, again", "five", "six"}));

    s.keys("y");
    expectRow(1, "C.PAK - Scripture Card # 2");
    typeCard("NEXT", {"line"});
    s.keys("n");
    s.keys("2");
    s.keys("LINE\r");
    expectAskedAgain(cardRows({"NEXT", "line", "", "", "", "", ""}), 2, "LINE");
    s.keys("y");
    EXPECT_EQ(s.readFile("C.PAK"),
              packRecord("ROMANS 12:2", {"one", "two", "three", "four, again", "five", "six"}) +
                  packRecord("NEXT", {"LINE"}));
}

// A backslash inside a field would read as the start of the next one. Each is dropped with one
// bell while the letters around it are kept, so "A\B" becomes "AB".
TEST_F(EditorTest, TheSeparatorCannotBeTypedIntoACard) {
    toEditMenu();
    s.keys("2");
    s.keys("S.PAK\r");
    const int bells = s.console.bells;
    typeCard("A\\B", {"x\\y"});
    EXPECT_EQ(s.console.bells, bells + 2);
    s.keys("y");
    EXPECT_EQ(s.readFile("S.PAK"), packRecord("AB", {"xy"}));
}

// Pasted text fills the field it is pasted into, as far as it fits, and nothing else: its
// line breaks are no Enter and its letters answer no question, so no card is ever written by
// a paste.
TEST_F(EditorTest, APasteAtCardEntryFillsOneFieldAndNeverConfirmsACard) {
    toEditMenu();
    s.keys("2");
    s.keys("P.PAK\r");
    std::string text;
    std::string typed;  // the text as the field takes it: each line break a space
    while (text.size() < 3000) {
        text += "John 3:16\r\ny Y n 1 2 7\r\n";
        typed += "John 3:16 y Y n 1 2 7 ";
    }
    const int bells = s.console.bells;
    s.paste(text);
    EXPECT_EQ(s.text(3, 1, 34), "LINE 1 Reference : " + typed.substr(0, 15)) << s.screenText();
    EXPECT_EQ(s.text(4, 1, 6), "      ");  // still the reference: no line 2
    EXPECT_EQ(s.console.bells, bells + 1);
    s.keys("\r");
    s.paste(text);
    EXPECT_EQ(s.text(4, 10, 70), typed.substr(0, 70));
    EXPECT_EQ(s.text(5, 1, 6), "      ");
    for (int k = 0; k < 6; ++k) s.keys("\r");
    EXPECT_EQ(s.text(11, 1, 31), "Is everything correct ?  (Y/N)?");
    for (const char* answer : {"y", "Y\r", "1"}) s.paste(answer);
    EXPECT_EQ(s.text(11, 1, 32), "Is everything correct ?  (Y/N)? ");
    EXPECT_EQ(s.text(12, 1, 10), std::string(10, ' '));
    EXPECT_EQ(s.readFile("P.PAK"), "");
    s.keys("n");
    s.paste("2");  // the line to correct is a key too
    EXPECT_EQ(s.text(12, 1, 31), "Enter Line Number to Edit >>>  ");
    s.keys("1");
    s.paste("JOHN 3:16");
    s.keys("\r");
    s.keys("y");
    EXPECT_EQ(s.readFile("P.PAK"), packRecord("JOHN 3:16", {typed.substr(0, 70)}));
    s.paste("y");
    EXPECT_NE(s.screenText().find("Any more verses  (Y/N)?"), std::string::npos);
    s.keys("n");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
}

// Card entry turns the file away at once. Review does show it, but asking to edit there leads back
// to the menu, so neither way changes a byte.
TEST_F(EditorTest, AFileThatIsNotAPackIsNeverWritten) {
    const std::string notes = "Notes for Sunday\nJohn 3:16 and Romans 8\n";
    s.writeFile("notes.txt", notes);
    toEditMenu();
    s.keys("2");
    s.keys("notes.txt\r");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");  // refused before any card screen
    EXPECT_FALSE(s.app.s.editPackFile.has_value());
    s.keys("3");
    s.keys("notes.txt\r");
    EXPECT_EQ(s.text(2, 30, 21), " notes.txt - VERSE 1 ");  // review pages through it
    s.keys("E");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
    EXPECT_FALSE(s.app.s.editPackFile.has_value());
    EXPECT_EQ(s.readFile("notes.txt"), notes);
}

TEST(EditorAccess, AReadOnlyPackIsRefusedAtTheOpenInCardEntryAndReview) {
    // A fresh Scenario for each way in, because the refusal ends the program.
    for (const std::string choice : {"2", "3"}) {
        Scenario s;
        s.writeFile("RO.PAK", packOf(2));
        ::chmod(s.path("RO.PAK").c_str(), 0444);
        // Permission bits do not stop root, so the rest of the scope has to run as an ordinary
        // user for the mode to count. Declared after the Scenario, it is destroyed before it.
        OrdinaryUser user(s.path(""));
        s.start();
        s.settle();
        s.keys("x");
        s.keys("4");
        s.keys(choice);
        s.keys("RO.PAK\r");
        const std::string screen = s.screenText();
        EXPECT_NE(screen.find("Permission denied"), std::string::npos) << choice << screen;
        EXPECT_NE(screen.find("Hit any key to return to system"), std::string::npos);
        // The refusal must come at the open, before the user has typed a card that could not be
        // saved.
        EXPECT_EQ(screen.find("Scripture Card"), std::string::npos);
        EXPECT_EQ(screen.find("EDIT COMMANDS"), std::string::npos);
        s.keys("x");
        EXPECT_TRUE(s.ended());
        EXPECT_EQ(s.readFile("RO.PAK"), packOf(2));
    }
}

// Refused at the open, before a card is typed: a classic pack is made there and then, a
// Unicode one only with its first card, but its folder is tried at once.
TEST(EditorAccess, ANewPackInAFolderTheUserCannotWriteIsPermissionDenied) {
    for (const std::string name : {"RO/NEW.PAK", "RO/NEW.PKU"}) {
        Scenario s;
        std::filesystem::create_directory(s.path("RO"));
        ::chmod(s.path("RO").c_str(), 0555);
        OrdinaryUser user(s.path(""));
        s.start();
        s.settle();
        s.keys("x");
        s.keys("4");
        s.keys("2");
        s.keys(name + "\r");
        EXPECT_NE(s.screenText().find("Permission denied"), std::string::npos)
            << name << s.screenText();
    }
}

TEST_F(EditorTest, ADanglingLinkIsNeverWrittenThrough) {
    // The target's folder exists, so an open that creates files and follows the link would succeed
    // and leave a new file there. That is what the last checks rule out.
    std::filesystem::create_directory(s.path("elsewhere"));
    std::filesystem::create_symlink("elsewhere/NEW.PAK", s.path("DANG.PAK"));
    toEditMenu();
    s.keys("2");
    s.keys("DANG.PAK\r");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");  // refused as error 64
    s.keys("3");
    s.keys("DANG.PAK\r");
    EXPECT_NE(s.screenText().find("Packet to Search: "), std::string::npos) << s.screenText();
    EXPECT_FALSE(std::filesystem::exists(s.path("elsewhere/NEW.PAK")));
    EXPECT_TRUE(std::filesystem::is_symlink(s.path("DANG.PAK")));
}

// Review removes an empty pack named directly, never one a link leads to, nor the link.
TEST_F(EditorTest, AReviewedEmptyPackBehindALinkIsLeft) {
    s.writeFile("EMPTY.PAK", "");
    std::filesystem::create_symlink("EMPTY.PAK", s.path("LINK.PAK"));
    toEditMenu();
    s.keys("3");
    s.keys("LINK.PAK\r");
    EXPECT_NE(s.screenText().find("Packet to Search: "), std::string::npos) << s.screenText();
    EXPECT_TRUE(std::filesystem::is_symlink(s.path("LINK.PAK")));
    EXPECT_TRUE(s.exists("EMPTY.PAK"));
    s.keys("EMPTY.PAK\r");
    EXPECT_FALSE(s.exists("EMPTY.PAK"));
}

TEST_F(EditorTest, APackAnotherEditorHoldsIsRefusedAtTheOpen) {
    s.writeFile("SHARED.PAK", packOf(5));
    // flock locks belong to the open file, not to the process, so this second descriptor stands in
    // for another editor although both run in the same test. A read-only descriptor is enough for
    // an exclusive lock.
    const int other = ::open(s.path("SHARED.PAK").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    toEditMenu();
    s.keys("2");
    s.keys("SHARED.PAK\r");
    EXPECT_NE(s.screenText().find("Permission denied"), std::string::npos) << s.screenText();
    ::close(other);
    EXPECT_EQ(s.readFile("SHARED.PAK"), packOf(5));
}

TEST_F(EditorTest, CardEntryHoldsTheLockWhileThePackIsOpen) {
    s.writeFile("SHARED.PAK", packOf(5));
    toEditMenu();
    s.keys("2");
    s.keys("SHARED.PAK\r");
    ASSERT_EQ(s.row(1).substr(0, 30), "SHARED.PAK - Scripture Card # ");
    const int other = ::open(s.path("SHARED.PAK").c_str(), O_RDONLY);
    // LOCK_NB makes the attempt fail at once; without it the call would wait for a lock that this
    // same test releases only further down.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    typeCard("NEW", {"line"});
    s.keys("y");
    // Declining another card closes the pack, and the lock goes with it.
    s.keys("n");
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // released with the file
    ::close(other);
}

TEST_F(EditorTest, AHugeSparseFileIsRefusedAtOnce) {
    { std::ofstream create(s.path("HUGE.PAK")); }
    // truncate grows the file without filling it, so it takes almost no disk space, but reading it
    // to the end would stall the test.
    if (::truncate(s.path("HUGE.PAK").c_str(), 500'000'000'000) != 0)
        GTEST_SKIP() << "no sparse files of 500 GB here";
    toEditMenu();
    s.keys("2");
    s.keys("HUGE.PAK\r");
    // Zeros hold no separators: not a pack, and found out from its first records.
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
    // The size is unchanged: nothing was appended or padded before the refusal.
    EXPECT_EQ(std::filesystem::file_size(s.path("HUGE.PAK")), 500'000'000'000u);
}

// A trailing partial record counts as a card: 441 + 300 bytes make two, so the new one is number
// 3. The partial must be filled up to 882 bytes first, or the new card would start off the
// 441-byte grid.
TEST_F(EditorTest, AppendingAfterAPartialCardLeavesNoGap) {
    // One card, then 300 bytes of a second that the drill reads as a card.
    const std::string partial = packRecord("PART", {"half a card"}).substr(0, 300);
    s.writeFile("P.PAK", packOf(1) + partial);
    toEditMenu();
    s.keys("2");
    s.keys("P.PAK\r");
    EXPECT_EQ(s.row(1).substr(0, 27), "P.PAK - Scripture Card # 3 ");
    typeCard("NEW", {"line"});
    s.keys("y");
    const std::string bytes = s.readFile("P.PAK");
    ASSERT_EQ(bytes.size(), 3u * 441);
    // Filling up takes more than blanks. The 300 bytes end with the separator at byte 299, so the
    // last one, at byte 370, has to be put in as well.
    EXPECT_EQ(bytes.substr(441, 441), packRecord("PART", {"half a card"}));
    EXPECT_EQ(bytes.substr(882), packRecord("NEW", {"line"}));
    EXPECT_TRUE(isPackShaped(bytes));
    s.keys("n");
}

TEST_F(EditorTest, EnterOnAnEmptyNameReturnsToTheEditMenu) {
    toEditMenu();
    s.keys("2");
    s.keys("\r");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
    s.keys("3");
    s.keys("\r");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
}

TEST_F(EditorTest, ReviewOfAOneCardPackBeepsAtBothEnds) {
    s.writeFile("ONE.PAK", packOf(1));
    toEditMenu();
    s.keys("3");
    s.keys("ONE.PAK\r");
    EXPECT_EQ(s.text(2, 30, 19), " ONE.PAK - VERSE 1 ");
    EXPECT_EQ(s.text(5, 4, 31), "1: Reference >> REF 1          ");
    EXPECT_EQ(s.text(6, 4, 11), "2 : verse 1");
    EXPECT_EQ(s.text(16, 33, 15), " EDIT COMMANDS ");
    EXPECT_EQ(s.text(18, 42, 30), "<PgDn> - SEARCH to END of file");
    EXPECT_EQ(s.attribute(17, 10), 0x30);
    const int bells = s.console.bells;
    // On the only card there is no page either way: one bell for each of the two keys, and none
    // for F1, which does nothing here.
    s.press(key::kPgUp);
    s.press(key::kPgDn);
    s.press(key::kF1);
    s.settle();
    EXPECT_EQ(s.console.bells, bells + 2);
    EXPECT_FALSE(s.ended());
    s.keys(key::kEsc);
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
    EXPECT_EQ(s.readFile("ONE.PAK"), packOf(1));
}

// Review writes a correction as soon as its Enter is typed, with no Y/N question, and over the old
// record in place: two pages down from card 1 is card 3, at byte 882, and the pack keeps its five
// records.
TEST_F(EditorTest, ReviewPagesAndCorrectsLineOneOfCardThree) {
    s.writeFile("FIVE.PAK", packOf(5));
    toEditMenu();
    s.keys("3");
    s.keys("FIVE.PAK\r");
    s.press(key::kPgDn);
    s.press(key::kPgDn);
    s.settle();
    EXPECT_EQ(s.text(5, 4, 21), "1: Reference >> REF 3");
    s.keys("e");
    EXPECT_EQ(s.text(14, 1, 30), "Enter Line Number to Edit >>> ");
    s.keys("1");
    s.keys("ACTS 1:8\r");
    EXPECT_EQ(s.text(15, 1, 12), "Reference : ");
    EXPECT_EQ(s.text(5, 4, 31), "1: Reference >> ACTS 1:8       ");
    std::string bytes = s.readFile("FIVE.PAK");
    ASSERT_EQ(bytes.size(), 5u * 441);
    EXPECT_EQ(bytes.substr(2 * 441, 441), packCard("ACTS 1:8", "verse 3"));
    EXPECT_EQ(bytes.substr(0, 2 * 441), packOf(2));
    // Paging away and back shows the corrected card again, so the change is more than what was
    // left on screen.
    s.press(key::kPgUp);
    s.press(key::kPgDn);
    s.settle();
    EXPECT_EQ(s.text(5, 4, 31), "1: Reference >> ACTS 1:8       ");
}

// Unlike card entry, review must not create the file it is asked for; it asks for a name again.
TEST_F(EditorTest, AReviewedNameThatDoesNotExistLeavesNothing) {
    toEditMenu();
    s.keys("3");
    s.keys("GHOST.PAK\r");
    EXPECT_FALSE(s.exists("GHOST.PAK"));
    EXPECT_EQ(s.row(3).substr(0, 39), "Name of Verse Keeper Packet to Search: ");
}

TEST_F(EditorTest, ReviewShowsStrayBackslashesWhereTheyStand) {
    std::string record = packRecord("R", {"a", "b", "c", "d", "e", "f"});
    // Byte 20 lies in the first verse line: its text starts at 16, after the separator at 15, so
    // the stray one shows four columns after the "a". Fields are cut by position, which keeps the
    // lines below in place.
    record[20] = '\\';
    s.writeFile("ODD.PAK", record);
    toEditMenu();
    s.keys("3");
    s.keys("ODD.PAK\r");
    EXPECT_EQ(s.text(6, 4, 10), "2 : a   \\ ");
    EXPECT_EQ(s.text(7, 4, 5), "3 : b");
    EXPECT_EQ(s.text(11, 4, 5), "7 : f");
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

// ---- a Unicode pack in the editor

class UnicodeEditorTest : public EditorTest {
  protected:
    // Like typeCard, seven Enters in all, but sent through keysUtf8 since the text holds
    // characters of several bytes.
    void typeUnicodeCard(const std::string& reference, const std::vector<std::string>& lines) {
        s.keysUtf8(reference + "\r");
        for (int k = 0; k < 6; ++k)
            s.keysUtf8((k < static_cast<int>(lines.size()) ? lines[k] : "") + "\r");
    }
};

// The pack does not exist yet, so there are no contents to tell its format from.
TEST_F(UnicodeEditorTest, ANewPkuPackTakesCyrillicAndKoreanByteForByte) {
    toEditMenu();
    s.keys("2");
    s.keys("MEMORY.PKU\r");
    EXPECT_EQ(s.row(1).substr(0, 32), "MEMORY.PKU - Scripture Card # 1 ");
    EXPECT_EQ(s.text(3, 1, 34), "LINE 1 Reference : ...............");
    typeUnicodeCard("Ин 3:16", {"Ибо так возлюбил Бог мир,", "что отдал Сына Своего"});
    EXPECT_EQ(s.text(3, 1, 34), "LINE 1 Reference : Ин 3:16        ");
    EXPECT_EQ(s.text(4, 1, 34), "LINE 2 : Ибо так возлюбил Бог мир,");
    s.keys("y");
    s.keys("y");
    typeUnicodeCard("요한복음 3:16", {"하나님이 세상을 이처럼 사랑하사"});
    // Lengths are in columns, not characters: the four syllables take 8, " 3:16" takes 5, and with
    // the 19 of the label and one blank that makes 33.
    EXPECT_EQ(s.text(3, 1, 33), "LINE 1 Reference : 요한복음 3:16 ");
    EXPECT_EQ(s.text(4, 1, 40), "LINE 2 : 하나님이 세상을 이처럼 사랑하사");
    s.keys("y");
    s.keys("n");
    EXPECT_EQ(s.text(4, 33, 17), "E D I T   M E N U");
    EXPECT_EQ(s.readFile("MEMORY.PKU"),
              unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,", "что отдал Сына Своего"}) +
                  unicodeRecord("요한복음 3:16", {"하나님이 세상을 이처럼 사랑하사"}));
}

// A review corrects one line of a Unicode card; the other card and lines stay byte for byte.
TEST_F(UnicodeEditorTest, ReviewCorrectsALineOfAUnicodeCard) {
    const std::string first = unicodeRecord("Ин 1:1", {"В начале было Слово,"});
    const std::string second =
        unicodeRecord("Ἰω 1:1", {"Ἐν ἀρχῇ ἦν ὁ λόγος,", "καὶ ὁ λόγος ἦν πρὸς τὸν θεόν"});
    s.writeFile("GREEK.PKU", first + second);
    toEditMenu();
    s.keys("3");
    s.keys("GREEK.PKU\r");
    EXPECT_EQ(s.text(2, 30, 21), " GREEK.PKU - VERSE 1 ");
    EXPECT_EQ(s.text(5, 4, 31), "1: Reference >> Ин 1:1         ");
    s.press(key::kPgDn);
    s.settle();
    EXPECT_EQ(s.text(6, 4, 23), "2 : Ἐν ἀρχῇ ἦν ὁ λόγος,");
    s.keys("e");
    s.keys("3");
    // Decomposed as some keyboards send it: the accents are joined to their letters.
    s.keysUtf8("κα\u03b9\u0300 θεὸς ἦν ὁ λόγος\r");
    // The new text is shorter than the one it replaces; the three blanks after it show that the
    // old line's end was cleared.
    EXPECT_EQ(s.text(7, 4, 26), "3 : καὶ θεὸς ἦν ὁ λόγος   ");
    EXPECT_EQ(s.readFile("GREEK.PKU"),
              first + unicodeRecord("Ἰω 1:1", {"Ἐν ἀρχῇ ἦν ὁ λόγος,", "καὶ θεὸς ἦν ὁ λόγος"}));
}

// Corrections of a Unicode card take the classic rows, measured in columns: a narrow line
// drawn again over a wide one, and a wide one over a narrow one, leave no half behind.
TEST_F(CardCorrectionTest, CorrectionsOfAUnicodeCardTakeTheSameRows) {
    toEditMenu();
    s.keys("2");
    s.keys("MEMORY.PKU\r");
    s.keysUtf8("요한 3:16\r하나님이 세상을\r\r\r\r\r\r");
    std::vector<Shown> lines = {{"요한 3:16", 9}, {"하나님이 세상을", 15}, "", "", "", "", ""};
    const Shown cyrillic("Ибо так возлюбил Бог мир,", 25);
    s.keys("n");
    s.keys("2");
    s.keysUtf8(cyrillic.text + "\r");
    expectAskedAgain(cardRows(lines), 2, cyrillic);
    lines[1] = cyrillic;
    s.keys("n");
    s.keys("1");
    s.keysUtf8("Ин 3:16\r");
    expectAskedAgain(cardRows(lines), 1, {"Ин 3:16", 7});
    lines[0] = {"Ин 3:16", 7};
    s.keys("n");
    s.keys("3");
    s.keysUtf8("하나님이\r");
    expectAskedAgain(cardRows(lines), 3, {"하나님이", 8});
    s.keys("y");
    expectConfirmedAfter(cardRows(lines), 3, {"하나님이", 8});
    EXPECT_EQ(s.readFile("MEMORY.PKU"),
              unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,", "하나님이"}));
}

// Characters the format refuses get the refusal tone and never reach the pack.
TEST_F(UnicodeEditorTest, RefusedCharactersBeepAndAreLeftOut) {
    toEditMenu();
    s.keys("2");
    s.keys("R.PKU\r");
    const int bells = s.console.bells;
    s.keysUtf8("a\\\u05d0\u200bb\r");
    EXPECT_EQ(s.console.bells, bells + 3);
    EXPECT_EQ(s.text(3, 20, 3), "ab ");
    // The reference already had its Enter above; six more pass the empty lines and bring up the
    // question.
    for (int k = 0; k < 6; ++k) s.keys("\r");
    s.keys("y");
    s.keys("n");
    EXPECT_EQ(s.readFile("R.PKU"), unicodeRecord("ab"));
}

// A correction writes the line typed and leaves every other one byte for byte: a line of 70
// U+0958 (210 bytes, 420 once composed) and a reference stored decomposed stay as stored, so
// the card is still known by the same record, not cut to the 46 letters NFC leaves room for.
TEST_F(UnicodeEditorTest, ACorrectionLeavesTheLinesNotTypedByteForByte) {
    std::string record = unicodeRecord("", {"", "second", "", "", "", "seventh"});
    std::string letters;
    for (int i = 0; i < 70; ++i) letters += "\u0958";
    record.replace(unicodeLineOffset(0) + 1, letters.size(), letters);
    const std::string reference = "Mk\u0951 1:1 e\u0301";  // not in NFC either
    record.replace(0, reference.size(), reference);
    s.writeFile("HINDI.PKU", unicodeRecord("Other", {"card"}) + record);
    toEditMenu();
    s.keys("3");
    s.keys("HINDI.PKU\r");
    s.press(key::kPgDn);
    s.settle();
    EXPECT_EQ(s.text(6, 4, 74), "2 : " + letters);
    s.keys("e");
    s.keys("7");
    s.keysUtf8("sept\u0069\u0300eme\r");
    EXPECT_EQ(s.text(11, 4, 12), "7 : sept\u00ECeme");
    std::string expected = record;
    const std::string typed = "sept\u00ECeme";
    expected.replace(unicodeLineOffset(5) + 1, typed.size() + 1, typed + " ");
    EXPECT_EQ(s.readFile("HINDI.PKU"), unicodeRecord("Other", {"card"}) + expected);
    // A second correction of the same card keeps the first one and the untouched lines.
    s.keys("e");
    s.keys("3");
    s.keysUtf8("third\r");
    expected.replace(unicodeLineOffset(1) + 1, 6, "third ");
    EXPECT_EQ(s.readFile("HINDI.PKU"), unicodeRecord("Other", {"card"}) + expected);
}

// No key makes a line its field cannot hold (the field refuses what does not fit), but a card
// in hand with such a line is refused, never cut: the refusal tone, the reason on row 21, the
// correction asked for, nothing written until the line fits; a new pack is not made meanwhile.
TEST_F(UnicodeEditorTest, ALineThatDoesNotFitItsFieldIsRefusedWithItsReason) {
    toEditMenu();
    s.keys("2");
    s.keys("NEW.PKU\r");
    typeUnicodeCard("Ин 3:16", {"Ибо так возлюбил Бог мир,"});
    std::string tooLong;
    for (int i = 0; i < 47; ++i) tooLong += "\u0915\u093C";  // 282 bytes
    s.app.s.cardLines[3] = tooLong;
    const int bells = s.console.bells;
    s.keys("y");
    EXPECT_EQ(s.console.bells, bells + 1);
    EXPECT_EQ(s.text(21, 1, 53), "LINE 3 not written: verse line longer than 280 bytes ");
    EXPECT_EQ(s.attribute(21, 1), 0x1F);
    EXPECT_EQ(s.text(12, 1, 30), "Enter Line Number to Edit >>> ");
    EXPECT_FALSE(s.exists("NEW.PKU"));
    s.keys("3");
    s.keysUtf8("что отдал Сына Своего\r");
    EXPECT_EQ(s.text(21, 1, 72), std::string(72, ' '));  // the correction blanks it
    s.keys("y");
    s.keys("n");
    EXPECT_EQ(s.readFile("NEW.PKU"),
              unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,", "что отдал Сына Своего"}));
}

// A card stored in conjoining jamo, as another system may decompose Korean: the review shows
// the syllables they make in their two columns each, an old syllable (with the vowel U+119E,
// which has no composed form) as its jamo in two columns, never U+FFFD; the stored bytes of a
// line not retyped stay decomposed.
TEST_F(UnicodeEditorTest, ConjoiningJamoShowAsTheSyllablesTheyMake) {
    const std::string decomposed = "\u1112\u1161\u1102\u1161\u1102\u1175\u11B7\u110B\u1175";
    const std::string old = "\u1112\u119E\u11AB \u1102\u1161\u11AF";
    std::string record = unicodeRecord("", {"", "", "line"});
    record.replace(0, 10, "\u110B\u116D 1:1");
    record.replace(unicodeLineOffset(0) + 1, decomposed.size(), decomposed);
    record.replace(unicodeLineOffset(1) + 1, old.size(), old);
    s.writeFile("JAMO.PKU", record);
    toEditMenu();
    s.keys("3");
    s.keys("JAMO.PKU\r");
    EXPECT_EQ(s.text(5, 4, 24), "1: Reference >> \uC694 1:1  ");
    EXPECT_EQ(s.text(6, 4, 14), "2 : \uD558\uB098\uB2D8\uC774  ");
    EXPECT_EQ(s.text(7, 4, 11), "3 : \u1112\u119E\u11AB \uB0A0  ");
    EXPECT_EQ(s.screenText().find("\uFFFD"), std::string::npos) << s.screenText();
    s.keys("e");
    s.keys("4");
    s.keys("verse\r");
    std::string expected = record;
    expected.replace(unicodeLineOffset(2) + 1, 5, "verse");
    EXPECT_EQ(s.readFile("JAMO.PKU"), expected);
}

}  // namespace
}  // namespace vk::test
