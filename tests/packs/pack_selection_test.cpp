// Choosing and loading a pack, and the error paths of the selection screen.
#include "packs/pack_selection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/key_text.h"
#include "ordinary_user.h"
#include "records/pack_record.h"
#include "scenario.h"
#include "text/unicode_text.h"

namespace vk::test {
namespace {

// GoogleTest builds a new fixture for each test, so no pack, key or session state carries over.
// Packs are written before the selection screen is reached, since the listing is drawn on arrival.
class PackSelectionTest : public ::testing::Test {
  protected:
    // One key leaves the title and "1" opens the selection from the main menu. A failed ASSERT
    // here returns from this helper alone, so the calling test still runs on, from the wrong
    // screen.
    void toSelection() {
        s.start();
        s.settle();
        s.keys("x");
        s.keys("1");
        ASSERT_EQ(s.text(22, 25, 18), "Memory Pack Name? ") << s.screenText();
    }
    // Loads a pack and stops at the direction screen.
    void load(const std::string& name) {
        // Nothing is checked after Enter, so tests of packs that fail to load use this too and
        // look at the outcome themselves.
        toSelection();
        s.keys(name + "\r");
    }
    Scenario s;
};

TEST_F(PackSelectionTest, AFolderWithoutPacksShowsOnlyTheDirectoryRow) {
    toSelection();
    // Both sides drop the path's last character, so the check does not depend on whether the row
    // shows it.
    EXPECT_EQ(s.row(1).substr(0, s.path("").string().size() - 1),
              s.path("").string().substr(0, s.path("").string().size() - 1));
    EXPECT_EQ(s.row(2), std::string(80, ' '));
    EXPECT_EQ(s.text(19, 11, 60), "Memory Pack files must be in the same Drive and/or Directory");
    EXPECT_EQ(s.text(21, 11, 55), "above by typing the complete file name (i.e., WORD.PAK)");
    // The high digit is the background (7) and the low digit the foreground (4).
    EXPECT_EQ(s.attribute(22, 25), 0x74);
    EXPECT_TRUE(s.console.presentedCursor.visible);
}

// A slot is 18 columns: the name filled to 8, the extension's 4, then 6 blanks. Four slots take 72
// of the 80 columns, hence the 8 spaces at the end. Order is by byte, so capitals come before
// small letters. The test needs a file system that tells JOHN.PAK from john.pak.
TEST_F(PackSelectionTest, ListsPackNamesInAnyCaseInSlots) {
    for (const char* name : {"JOHN.PAK", "john.pak", "PSALMS.PAK", "A.PAK", "NOTES.TXT"})
        s.writeFile(name, packOf(1));
    toSelection();
    EXPECT_EQ(s.row(2), "A       .PAK      JOHN    .PAK      PSALMS  .PAK      john    .pak      " +
                            std::string(8, ' '));
    EXPECT_NE(s.row(3).find("Bytes free"), std::string::npos) << s.screenText();
    // 17 columns and the 6 blanks make 23, too wide for one slot, so the name is filled to two (17
    // + 19 = 36).
    EXPECT_EQ(listingRows({"AVERYLONGNAME.PAK", "B.PAK"})[0],
              "AVERYLONGNAME.PAK" + std::string(19, ' ') + "B       .PAK      ");
}

TEST_F(PackSelectionTest, ListsUnicodePacksInTheSameSlots) {
    // Each file holds a classic record, whatever its extension: the listing goes by the name and
    // not by the content.
    for (const char* name : {"JOHN.PAK", "MEMORY.PKU", "greek.pku", "B.PKU", "NOTES.PKX"})
        s.writeFile(name, packOf(1));
    toSelection();
    EXPECT_EQ(s.row(2), "B       .PKU      JOHN    .PAK      MEMORY  .PKU      greek   .pku      " +
                            std::string(8, ' '));
}

// A *.PKU pack loads into the card arrays as UTF-8 filled to columns, its records kept for
// the history's fingerprints; a partial last record counts from 874 bytes.
TEST_F(PackSelectionTest, LoadsAUnicodePackByItsName) {
    const std::string first = unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,"});
    const std::string second = unicodeRecord("요한 3:16", {"하나님이 세상을 이처럼 사랑하사"});
    // A full record is 1746 bytes and half of it 873, so 874 is the shortest tail that still
    // counts as a card.
    const std::string partial = unicodeRecord("Ἰω 1:1").substr(0, 874);
    s.writeFile("memory.pku", first + second + partial);
    load("memory.pku");
    EXPECT_EQ(s.text(10, 29, 23), " 1 - REFERENCE to VERSE") << s.screenText();
    const SessionState& state = s.app.s;
    EXPECT_EQ(state.packKind, PackKind::Unicode);
    EXPECT_EQ(state.cardTextForm(), TextForm::Utf8);
    EXPECT_EQ(state.cardCount, 3);
    // Cards are numbered from 1, and a reference is filled to 15 columns, not bytes or characters:
    // the Cyrillic one has 7 columns and gets 8 spaces, the Korean one 4 + 5 = 9 and gets 6.
    EXPECT_EQ(state.cardRef[1], "Ин 3:16" + std::string(8, ' '));
    EXPECT_EQ(state.cardRef[2], "요한 3:16" + std::string(6, ' '));
    // A verse line is the separator and 70 columns: the Korean text takes 31, so 39 spaces follow.
    EXPECT_EQ(state.cardLine[2][0], "\\하나님이 세상을 이처럼 사랑하사" + std::string(39, ' '));
    EXPECT_EQ(state.cardRef[3], "Ἰω 1:1" + std::string(9, ' '));
    EXPECT_EQ(state.cardLine[3][5], "\\" + std::string(70, ' '));  // the missing part: spaces
    EXPECT_EQ(state.cardRecord[1], first);
    EXPECT_EQ(state.cardRecord[3].substr(0, 874), partial);
    // The kept record is filled up to full length, though the file ended after 874 bytes.
    EXPECT_EQ(state.cardRecord[3].size(), 1746u);
    EXPECT_TRUE(s.shown(13, 9, "                       Loading memory.pku"));
}

// A name is listed in its own characters (a wide one takes two columns of its slot) and typed
// back as listed: the file opened is the one of that name, in any script, of any length.
TEST_F(PackSelectionTest, APackListedInItsOwnScriptIsOpenedByTypingItsName) {
    const std::string longName = std::string(50, 'L') + "\u00C9.PAK";
    struct Case {
        std::string name;
        std::string listed;  // its slot
    };
    const Case cases[] = {
        {"\uC694\uD55C.PKU", "\uC694\uD55C    .PKU      "},
        {"\u0418\u041E\u0410\u041D\u041D.PKU", "\u0418\u041E\u0410\u041D\u041D   .PKU      "},
        {"\u00C9XODO.PAK", "\u00C9XODO   .PAK      "},
        {longName, longName + std::string(5, ' ')},
    };
    for (const Case& c : cases) {
        const bool unicode = c.name.ends_with(".PKU");
        const std::string pack =
            unicode ? unicodeRecord("\u0418\u043D 3:16") + unicodeRecord("\uC694\uD55C 1:1")
                    : packOf(2);
        // A Scenario of its own for each name keeps the folder to one pack, so its slot is the
        // first of row 2.
        Scenario run;
        run.writeFile(c.name, pack);
        run.start();
        run.settle();
        run.keys("x");
        run.keys("1");
        // Sizes here are in bytes, so only the start of the row is compared. The long name is
        // given 5 of its blanks, not its whole padding.
        EXPECT_EQ(run.row(2).substr(0, c.listed.size()), c.listed) << run.screenText();
        run.keysUtf8(c.name + "\r");
        EXPECT_EQ(run.text(10, 29, 23), " 1 - REFERENCE to VERSE") << c.name << run.screenText();
        EXPECT_EQ(run.app.s.cardCount, 2) << c.name;
        EXPECT_EQ(run.app.s.packName, c.name);
        EXPECT_EQ(run.readFile(c.name), pack) << c.name;
        // The drill's title bar shows what fits of the name, up to its end.
        run.keys("1");
        // The name starts at column 38, which leaves 43 columns to the edge. The cut at 43 bytes
        // is sound because the one name longer than that begins with 50 ASCII letters; the others
        // are compared whole.
        const int columns = std::min(unicode::columnWidth(c.name), 43);
        EXPECT_EQ(run.text(1, 38, columns), c.name.substr(0, 43)) << c.name;
        // A long name must not run over into the row below.
        EXPECT_EQ(run.text(2, 1, 20), std::string(20, ' ')) << run.screenText();
    }
}

// The typed line shows its end when it is longer than the row, and Backspace takes a whole
// character.
TEST_F(PackSelectionTest, ALongTypedNameShowsItsEnd) {
    toSelection();
    s.keysUtf8(std::string(40, 'a') + "\uD55C\uD55C" + "\b");
    // The prompt leaves columns 43 to 80, 38 in all. After the Backspace the name has 40 + 2 = 42
    // columns; the last 37 are shown and one is kept for the cursor, so five of the letters have
    // scrolled off.
    EXPECT_EQ(s.text(22, 43, 38), std::string(35, 'a') + "\uD55C ") << s.screenText();
    EXPECT_EQ(s.console.presentedCursor.column, 80);
}

TEST_F(PackSelectionTest, HalfAUnicodeRecordIsNoCard) {
    // 873 bytes are exactly half a record, one fewer than the shortest that counts.
    s.writeFile("HALF.PKU", unicodeRecord("A") + unicodeRecord("B").substr(0, 873));
    load("HALF.PKU");
    EXPECT_EQ(s.app.s.cardCount, 1);
}

// A name that is not UTF-8 (Latin-1 here) keeps its good bytes: one '?' stands for each bad one.
TEST_F(PackSelectionTest, ANameThatIsNotUtf8ListsAReplacementCharacterPerBadByte) {
    s.writeFile("\xE9t\xE9.PAK", packOf(1));
    s.writeFile("caf\xC3\xA9.PAK", packOf(1));
    toSelection();
    // In the order of the names' bytes.
    EXPECT_EQ(s.row(2),
              "caf\xC3\xA9    .PAK      \uFFFDt\uFFFD     .PAK      " + std::string(44, ' '))
        << s.screenText();
}

TEST(ListingRowsTest, ANameTooWideForFourSlotsHasRowsOfItsOwnThatFitTheScreen) {
    const std::string wide(66, 'W');  // with ".PAK" and the 6 blanks: 76 columns, 5 slots
    const std::string huge(200, 'H');
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> rows;
    };
    // A name and its 6 blanks take as many whole slots as they need. 58 + 6 = 64 columns fill four
    // slots (72), so B.PAK moves to the next row. From five slots up the name stands alone without
    // padding, broken every 80 columns: 204 columns give rows of 80, 80 and 44, while exactly 80
    // stay on one row.
    const std::vector<Case> cases = {
        {{std::string(54, 'F') + ".PAK", "B.PAK"},  // fills four slots exactly
         {std::string(54, 'F') + ".PAK" + std::string(14, ' '), "B       .PAK      "}},
        {{"A.PAK", wide + ".PAK", "B.PAK"},
         {"A       .PAK      ", wide + ".PAK", "B       .PAK      "}},
        {{huge + ".PAK"}, {huge.substr(0, 80), huge.substr(80, 80), huge.substr(160) + ".PAK"}},
        {{huge.substr(0, 76) + ".PAK"}, {huge.substr(0, 76) + ".PAK"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listingRows(c.names), c.rows) << c.names.front();
    }
}

TEST_F(PackSelectionTest, ANameThatDoesNotExistLeavesNoFileAndAsksAgain) {
    toSelection();
    s.keys("NEW.PAK\r");
    EXPECT_FALSE(s.exists("NEW.PAK"));
    EXPECT_EQ(s.text(22, 25, 18), "Memory Pack Name? ");
}

TEST_F(PackSelectionTest, AnEmptyPackIsDeletedAndATinyOneKept) {
    s.writeFile("EMPTY.PAK", "");
    // 100 bytes are too few for a card, but the file is not empty, so it stays and loads as a pack
    // of no cards.
    s.writeFile("TINY.PAK", std::string(100, 'x'));
    toSelection();
    s.keys("EMPTY.PAK\r");
    EXPECT_FALSE(s.exists("EMPTY.PAK"));
    s.keys("TINY.PAK\r");
    EXPECT_TRUE(s.exists("TINY.PAK"));
    EXPECT_EQ(s.app.s.cardCount, 0);
    EXPECT_EQ(s.text(10, 29, 23), " 1 - REFERENCE to VERSE");
}

TEST_F(PackSelectionTest, EnterAloneShowsTheLoadingBoxThenTheMenu) {
    toSelection();
    s.keys("\r");
    EXPECT_TRUE(s.shown(13, 9, "                       Loading "));
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
}

TEST_F(PackSelectionTest, BackspaceEditsTheTypedName) {
    s.writeFile("ROMANS.PAK", packOf(2));
    toSelection();
    s.type("ROMX");
    s.press(key::kBackspace);
    s.keys("ANS.PAK\r");
    EXPECT_EQ(s.app.s.packName, "ROMANS.PAK");
    EXPECT_EQ(s.app.s.cardCount, 2);
}

// A pasted name is typed, the line break a copied line brings left out: the line still ends
// with Enter alone, and what does not fit the longest name is refused with one beep.
TEST_F(PackSelectionTest, APastedNameIsTypedAndEnterEndsTheLine) {
    s.writeFile("ROMANS.PAK", packOf(2));
    toSelection();
    s.paste("ROMANS.PAK\n");
    EXPECT_EQ(s.text(22, 43, 11), "ROMANS.PAK ");
    s.paste(std::string(300, 'x'));
    EXPECT_EQ(s.console.bells, 1);
    // The longest name is 255 bytes: after the 10 of ROMANS.PAK, 245 of the 300 pasted letters
    // fit. Taking back exactly those leaves the first name, which shows that the paste was cut and
    // not dropped whole.
    for (int i = 0; i < 245; ++i) s.press(key::kBackspace);
    s.keys("\r");
    EXPECT_EQ(s.app.s.packName, "ROMANS.PAK");
    EXPECT_EQ(s.app.s.cardCount, 2);
}

TEST_F(PackSelectionTest, LoadingShowsEachRecordNumberInTurn) {
    s.writeFile("THREE.PAK", packOf(3));
    toSelection();
    const int before = s.console.presents;
    s.keys("THREE.PAK\r");
    // Every frame of the load reached the terminal: the box, then " 1 ", " 2 ", " 3 ".
    std::vector<std::string> counters;
    const auto& frames = s.console.history;
    // Starts at the first frame presented after the name was typed. Frames without the box are
    // passed over, and so is the box before its first number, which has no digit in column 40. A
    // number presented twice would fail the comparison.
    for (std::size_t f = frames.size() - (s.console.presents - before); f < frames.size(); ++f) {
        if (Scenario::textOf(frames[f], 13, 32, 7) != "Loading") continue;
        const std::string counter = Scenario::textOf(frames[f], 14, 39, 3);
        if (counter[1] >= '0' && counter[1] <= '9') counters.push_back(counter);
    }
    EXPECT_EQ(counters, (std::vector<std::string>{" 1 ", " 2 ", " 3 "}));
    EXPECT_TRUE(s.shown(13, 9, "                       Loading THREE.PAK"));
    EXPECT_EQ(s.text(10, 29, 23), " 1 - REFERENCE to VERSE");
    EXPECT_EQ(s.app.s.cardCount, 3);
    EXPECT_EQ(s.app.s.cardRef[3], "REF 3          ");
    EXPECT_EQ(s.app.s.cardLine[2][0], "\\verse 2" + std::string(63, ' '));
    EXPECT_TRUE(s.app.s.packFile.has_value());
}

TEST(PackLoading, CounterAtRow14Column39) {
    Scenario s;
    s.writeFile("THREE.PAK", packOf(3));
    // Run the selection alone, watching the counter after each record.
    s.app.s.cardRef.assign(kCardCapacity + 1, "");
    // The selection runs here without the program around it, so the test makes the state it works
    // on. The arrays have one element more than the capacity because cards count from 1.
    s.app.s.cardLine.assign(kCardCapacity + 1, {});
    s.app.s.cardArraysExist = true;
    s.app.s.handler = ErrorHandler::Global;
    s.type("THREE.PAK\r");
    std::thread program([&] {
        // An exception that leaves a thread's function terminates the whole process, so this one
        // has to be caught inside it.
        try {
            packSelection(s.app);
        } catch (const ScriptEnded&) {
        }
        s.console.programEnded();
    });
    // The screen and the session belong to the program's thread until it is joined.
    program.join();
    EXPECT_EQ(s.ui.screen().text(14, 39, 3), " 3 ");
    EXPECT_EQ(s.ui.screen().at(14, 39).attribute, 0x74);
    EXPECT_EQ(s.app.s.cardCount, 3);
}

TEST_F(PackSelectionTest, ABigPackLoadsItsFirst120Cards) {
    s.writeFile("BIG.PAK", packOf(130));
    load("BIG.PAK");
    EXPECT_EQ(s.app.s.cardCount, 120);
    EXPECT_EQ(s.app.s.cardRef[120], "REF 120        ");
    // Loading part of a pack must not shorten the file.
    EXPECT_EQ(s.readFile("BIG.PAK").size(), 130u * 441);
}

TEST_F(PackSelectionTest, APartialLastRecordCountsFrom221Bytes) {
    s.writeFile("PART.PAK", packOf(2) + std::string(221, 'z'));
    load("PART.PAK");
    EXPECT_EQ(s.app.s.cardCount, 3);
    EXPECT_EQ(s.app.s.cardRef[3], std::string(15, 'z'));
    // The fourth line would start at byte 15 + 3 * 71 = 228, past the 221 there are. Its separator
    // is missing too and reads as a space, unlike in a Unicode pack, where it is put in.
    EXPECT_EQ(s.app.s.cardLine[3][3], std::string(71, ' '));  // the missing part reads as spaces
}

TEST_F(PackSelectionTest, HostileBytesLoadWithoutHarm) {
    std::string noise;
    // A fixed seed gives the same bytes on every run. Seven whole records and a tail of 300 bytes,
    // over the 221 needed, make 8 cards.
    std::uint32_t x = 12345;
    for (int i = 0; i < 441 * 7 + 300; ++i) {
        x = x * 1103515245 + 12345;
        noise += static_cast<char>(x >> 24);
    }
    s.writeFile("NOISE.PAK", noise);
    load("NOISE.PAK");
    EXPECT_EQ(s.app.s.cardCount, 8);
    // Goes on into the drill, so that the noise is also drawn as a question and an answer.
    s.keys("1");
    s.keys(" ");
    EXPECT_EQ(s.text(19, 15, 12), " 1 - CORRECT");
}

TEST_F(PackSelectionTest, AnUnreadablePackEndsWithTheFatalReport) {
    s.writeFile("LOCKED.PAK", packOf(1));
    ::chmod(s.path("LOCKED.PAK").c_str(), 0);
    // Root is not held back by permission bits, so without this the pack would open.
    OrdinaryUser user(s.path(""));
    load("LOCKED.PAK");
    EXPECT_NE(s.screenText().find("Permission denied"), std::string::npos) << s.screenText();
    EXPECT_NE(s.screenText().find("Hit any key to return to system"), std::string::npos);
    s.keys("x");
    EXPECT_TRUE(s.ended());
    EXPECT_TRUE(s.app.keepLastFrame);
}

TEST_F(PackSelectionTest, ADirectoryNameReturnsToTheMenu) {
    std::filesystem::create_directory(s.path("FOLDER.PAK"));
    toSelection();
    s.keys("FOLDER.PAK\r");
    // Neither asked again, as for a missing name, nor fatal, as for an unreadable pack.
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
}

TEST_F(PackSelectionTest, F1DuringALoadEndsItAtTheNextStep) {
    s.writeFile("TEN.PAK", packOf(10));
    s.console.presentTime = Micros(1000);  // a slow terminal: each frame takes a millisecond
    toSelection();
    // 3.5 milliseconds at one a frame fall a few records into the ten. The checks below are loose
    // on purpose: the second number was shown, the ninth was not.
    s.console.typeThenPress("TEN.PAK\r", Micros(3500), key::kF1);
    s.settle();
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.text(9, 22, 35), "May the Lord of peace Himself give ");
    EXPECT_TRUE(s.shown(14, 39, " 2 "));
    EXPECT_FALSE(s.shown(14, 39, " 9 "));
}

TEST_F(PackSelectionTest, ANewNameInAFolderTheUserCannotWriteIsPermissionDenied) {
    std::filesystem::create_directory(s.path("RO"));
    ::chmod(s.path("RO").c_str(), 0555);
    OrdinaryUser user(s.path(""));
    // In a writable folder a new name is just asked again; here the refusal is fatal.
    load("RO/NEW.PAK");
    EXPECT_NE(s.screenText().find("Permission denied"), std::string::npos) << s.screenText();
    EXPECT_FALSE(s.exists("RO/NEW.PAK"));
}

TEST_F(PackSelectionTest, LinksAreNeverFollowedIntoNewFilesNorDeleted) {
    std::filesystem::create_directory(s.path("elsewhere"));
    // Opening this link so as to create a file would make elsewhere/NEW.PAK. The second link leads
    // to an empty pack, which would be deleted if typed by its own name.
    std::filesystem::create_symlink("elsewhere/NEW.PAK", s.path("DANG.PAK"));
    s.writeFile("EMPTY.PAK", "");
    std::filesystem::create_symlink("EMPTY.PAK", s.path("LINK.PAK"));
    toSelection();
    for (const std::string name : {"DANG.PAK", "LINK.PAK"}) {
        s.keys(name + "\r");
        EXPECT_EQ(s.text(22, 25, 18), "Memory Pack Name? ") << name;  // asked again
    }
    EXPECT_FALSE(std::filesystem::exists(s.path("elsewhere/NEW.PAK")));
    // exists() follows links and would be false for this one even while the link is there.
    EXPECT_TRUE(std::filesystem::is_symlink(s.path("DANG.PAK")));
    EXPECT_TRUE(std::filesystem::is_symlink(s.path("LINK.PAK")));
    EXPECT_TRUE(s.exists("EMPTY.PAK"));
}

TEST_F(PackSelectionTest, AMissingFolderIsAFatalPathNotFound) {
    toSelection();
    s.keys("nowhere/X.PAK\r");
    EXPECT_NE(s.screenText().find("Path not found"), std::string::npos) << s.screenText();
}

TEST_F(PackSelectionTest, F1WhileTypingIsServedWhenTheLineEnds) {
    s.writeFile("ONE.PAK", packOf(1));
    toSelection();
    s.type("ONE");
    // F1 comes in the middle of the name: the letters after it still join the line, and Enter then
    // ends the program instead of opening the pack.
    s.press(key::kF1);
    s.keys(".PAK");
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.text(22, 43, 7), "ONE.PAK");
    s.keys("\r");
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.text(9, 22, 35), "May the Lord of peace Himself give ");
}

}  // namespace
}  // namespace vk::test
