// The shell on the in-memory console: title, main menu, instructions and exit.
#include <gtest/gtest.h>

#include "formats/key_text.h"
#include "scenario.h"
#include "shell/shell.h"

namespace vk::test {
namespace {

const std::string kMenuTitle = "M A I N   M E N U";

// GoogleTest builds a new fixture for each test, so no screen, clock or list of tones carries over
// from one to the next.
class ShellTest : public ::testing::Test {
  protected:
    // The title has to be settled before the key is typed, since keys that arrive while it is
    // drawn are thrown away. A failed ASSERT leaves this helper only; the calling test goes on.
    void toMainMenu() {
        s.start();
        s.settle();
        ASSERT_EQ(s.text(25, 30, 25), "Press Any Key to Continue");
        s.keys("x");
        ASSERT_EQ(s.text(4, 33, 17), kMenuTitle);
    }
    void expectFarewell() {
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.text(9, 22, 35), "May the Lord of peace Himself give ");
        EXPECT_EQ(s.text(10, 22, 36), "you peace at all times and in every ");
        EXPECT_EQ(s.text(11, 22, 27), "way.  The Lord be with You.");
        EXPECT_EQ(s.attribute(9, 22), 14);
        // The cursor rests at the start of the row below the three lines of text, which stand in
        // rows 9 to 11.
        EXPECT_EQ(s.console.presentedCursor.row, 12);
        EXPECT_EQ(s.console.presentedCursor.column, 1);
        // The text is in colour 14, but the current foreground must be back at 7 by the end.
        EXPECT_EQ(s.ui.screen().foreground(), 7);
        EXPECT_TRUE(s.app.keepLastFrame);
    }
    Scenario s;
};

TEST_F(ShellTest, TitleScreenLayout) {
    s.start();
    s.settle();
    EXPECT_EQ(s.text(25, 30, 25), "Press Any Key to Continue");
    // An attribute is the background times 16 plus the foreground: 0x1F is 15 on 1.
    EXPECT_EQ(s.attribute(25, 30), 0x1F);
    EXPECT_EQ(s.attribute(3, 3), 0x7F);   // a banner block
    EXPECT_EQ(s.attribute(9, 78), 0x88);  // shadows of the last letter
    EXPECT_EQ(s.attribute(14, 76), 0x88);
    for (int row = 17; row <= 20; ++row) EXPECT_EQ(s.attribute(row, 5), 0x70);
    EXPECT_FALSE(s.console.presentedCursor.visible);
    // The exit key is not armed until the menu, which is why F1 counts as any other key on the
    // title.
    EXPECT_FALSE(s.ui.exitKeyArmed());
}

TEST_F(ShellTest, AnyKeyIncludingF1LeavesTheTitleForTheMenu) {
    s.start();
    s.settle();
    s.press(key::kF1);
    s.settle();
    EXPECT_EQ(s.text(4, 33, 17), kMenuTitle);
    EXPECT_FALSE(s.ended());
    EXPECT_TRUE(s.ui.exitKeyArmed());
}

// Any key is any key: a character of another script leaves the title and the instructions.
TEST_F(ShellTest, ACharacterOfAnotherScriptIsAnyKey) {
    s.start();
    s.settle();
    s.press("\u0416");
    s.settle();
    ASSERT_EQ(s.text(4, 33, 17), kMenuTitle);
    s.press("5");
    s.settle();
    s.press("\uD55C");
    s.settle();
    EXPECT_EQ(s.text(4, 33, 17), kMenuTitle) << s.screenText();
}

TEST_F(ShellTest, KeysTypedWhileTheTitleIsDrawnAreDiscarded) {
    // Were this key kept, it would dismiss the title at once and the prompt below would not be
    // found.
    s.type("z");  // before the program starts
    s.start();
    s.settle();
    EXPECT_EQ(s.text(25, 30, 25), "Press Any Key to Continue");
}

TEST_F(ShellTest, MainMenuLayout) {
    toMainMenu();
    EXPECT_EQ(s.text(10, 24, 29), " 1  BEGIN VERSE KEEPER DRILL ");
    EXPECT_EQ(s.text(12, 24, 30), " 2  REVIEW MISSED VERSES/REFS ");
    EXPECT_EQ(s.text(14, 24, 34), " 3  PRINTOUT SELECTED MEMORY PAKs ");
    EXPECT_EQ(s.text(16, 24, 31), " 4  EDIT or CREATE MEMORY PAKs ");
    EXPECT_EQ(s.text(18, 24, 29), " 5  INSTRUCTIONS FOR PROGRAM ");
    EXPECT_EQ(s.text(20, 24, 30), " 6  EXIT VERSE KEEPER PROGRAM ");
    // The item starts with its number in 15 on 4; column 27, the blank before the label, is
    // already 15 on 0.
    EXPECT_EQ(s.attribute(10, 24), 0x4F);
    EXPECT_EQ(s.attribute(10, 27), 0x0F);
    EXPECT_EQ(s.attribute(4, 33), 0x70);
    EXPECT_EQ(s.text(25, 32, 20), "Press Your Selection");
    EXPECT_EQ(s.text(1, 1, 1), "┌");
    EXPECT_EQ(s.text(3, 31, 1), "╒");
    EXPECT_EQ(s.attribute(22, 17), 0x88);  // the menu panel's shadow
}

TEST_F(ShellTest, RefusedKeysToneAndLeaveTheScreenUnchanged) {
    toMainMenu();
    const std::string before = s.screenText();
    const int presents = s.console.presents;
    for (const std::string& k :
         {std::string("0"), std::string("7"), std::string("9"), std::string("a"), std::string(" "),
          key::kEnter, key::kEsc, key::kLeft, key::kPgDn,
          // Characters the code page lacks, typed on another keyboard layout.
          std::string("\u0416"), std::string("\uD55C"), std::string("\u03B1")}) {
        // Counted anew for each key, because a refused key adds two tones: the key click, then the
        // refusal, which is the last in the list.
        const auto tonesBefore = s.tones.tones.size();
        s.press(k);
        s.settle();
        ASSERT_EQ(s.tones.tones.size(), tonesBefore + 2) << "key " << int(k[0]);
        const ToneRecord& refusal = s.tones.tones.back();
        EXPECT_EQ(refusal.hertz, 60);
        // 3 / 18.2 s is 164835.16 microseconds; the fraction is dropped.
        EXPECT_EQ(refusal.length.count(), 164835);  // 3 ticks of 1/18.2 s
    }
    EXPECT_EQ(s.screenText(), before);
    // A refused key must not even present the same frame again.
    EXPECT_EQ(s.console.presents, presents);
    EXPECT_FALSE(s.ended());
}

TEST_F(ShellTest, AKeyPressedDuringTheRefusalToneIsHandledAfterIt) {
    toMainMenu();
    // The gap of 50000 microseconds is well below the 164835 that the refusal lasts, so the second
    // key comes before the tone is over.
    s.console.typeThenPress("0", Micros(50000), "0");
    s.settle();
    const auto& tones = s.tones.tones;
    // The last four tones are click, refusal, click, refusal. With fewer, the subtractions below
    // would index outside the list.
    ASSERT_GE(tones.size(), 4u);
    const ToneRecord& firstRefusal = tones[tones.size() - 3];
    const ToneRecord& secondClick = tones[tones.size() - 2];
    EXPECT_EQ(firstRefusal.hertz, 60);
    EXPECT_EQ(secondClick.hertz, 500);
    EXPECT_GE(secondClick.start, firstRefusal.start + firstRefusal.length);
}

TEST_F(ShellTest, InstructionsAndBackReseedsFromTheSeconds) {
    toMainMenu();
    s.keys("5");
    EXPECT_EQ(s.text(7, 9, 64), "                     VERSE KEEPER INSTRUCTIONS                  ");
    EXPECT_EQ(s.text(18, 9, 64),
              "  and in the knowledge of Our Lord and God -- Jesus Christ.     ");
    EXPECT_EQ(s.attribute(9, 9), 0x70);
    // The clock must be set before the key, because the return to the menu takes the seed from it.
    // The first number drawn then has to match a fresh generator seeded with 42, so nothing may
    // draw from it in between.
    s.clock.seconds = 42;
    s.keys("q");
    EXPECT_EQ(s.text(4, 33, 17), kMenuTitle);
    std::mt19937 expected(42);
    EXPECT_EQ(s.app.random(), expected());
}

TEST_F(ShellTest, ChoiceSixShowsTheFarewell) {
    toMainMenu();
    s.keys("6");
    expectFarewell();
}

TEST_F(ShellTest, F1AtTheMenuAndInTheInstructionsShowsTheFarewell) {
    toMainMenu();
    s.keys("5");
    // Any other key would go back to the menu from here; F1, armed since the menu, ends the
    // program.
    s.press(key::kF1);
    s.settle();
    expectFarewell();
}

TEST_F(ShellTest, KeysTypedWhileTheMenuIsDrawnAreDiscarded) {
    toMainMenu();
    s.keys("5");
    // If the "6" survived the redraw, it would choose the exit and the program would have ended.
    s.type("q6");  // the "6" arrives while the menu is being drawn again
    s.settle();
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.text(4, 33, 17), kMenuTitle);
}

TEST_F(ShellTest, TenThousandVisitsToTheInstructionsDoNotGrowTheStack) {
    toMainMenu();
    // Screens that called one another would go deeper with each round trip; the exit afterwards
    // shows that the menu still responds.
    for (int i = 0; i < 10000; ++i) {
        s.keys("5");
        s.keys("q");
    }
    EXPECT_EQ(s.text(4, 33, 17), kMenuTitle);
    s.keys("6");
    expectFarewell();
}

TEST_F(ShellTest, AHangUpBeforeTheTitleStillLeavesThroughTheFarewell) {
    // Set before the start, so the farewell has to come without a single key.
    s.console.quit = true;
    s.start();
    s.settle();
    expectFarewell();
}

TEST(Entries, EveryEntryHasAScreen) {
    const EntryTable& entries = programEntries();
    // End marks the end of the range and is no screen itself, so a new entry must be placed before
    // it to be checked here.
    for (int e = 0; e < static_cast<int>(Entry::End); ++e) EXPECT_NE(entries[e], nullptr) << e;
}

}  // namespace
}  // namespace vk::test
