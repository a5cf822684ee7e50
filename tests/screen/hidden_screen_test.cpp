// A terminal smaller than 80x25 shows a notice instead of the screen. Keys typed then are
// typed at a screen nobody can see: they are dropped, not acted on when typed nor when the
// screen comes back. Leaving still works.
#include <gtest/gtest.h>

#include "formats/key_text.h"
#include "scenario.h"

namespace vk::test {
namespace {

class HiddenScreenTest : public ::testing::Test {
  protected:
    // A drill of two cards, the first one revealed: the program waits for its grade.
    void toGradePrompt() {
        s.writeFile("P.PAK", packOf(2));
        s.start();
        s.settle();
        s.keys("x");
        s.keys("1");
        s.keys("P.PAK\r");
        s.keys("1");
        s.keys(" ");
        expectGradePrompt();
    }
    void expectGradePrompt() {
        EXPECT_EQ(s.text(19, 15, 12), " 1 - CORRECT") << s.screenText();
        EXPECT_EQ(s.app.s.askedCount, 0);
    }
    void shrink() {
        s.console.resize(20, 70);
        s.settle();
        ASSERT_FALSE(s.console.notice().empty());
    }
    void enlarge() {
        s.console.resize(25, 80);
        s.settle();
        ASSERT_TRUE(s.console.notice().empty());
    }
    void expectFarewell() {
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.text(9, 22, 35), "May the Lord of peace Himself give ");
    }

    Scenario s;
};

TEST_F(HiddenScreenTest, KeysTypedAtTheNoticeAreNeitherActedOnNorReplayed) {
    toGradePrompt();
    const int card = s.app.s.drawnCard;
    shrink();
    for (const std::string& k : {std::string("1"), std::string("2"), std::string("3"), key::kEnter})
        s.keys(k);
    expectGradePrompt();
    enlarge();
    expectGradePrompt();
    EXPECT_EQ(s.app.s.drawnCard, card);
    s.keys("1");  // seen: graded
    EXPECT_EQ(s.app.s.askedCount, 1);
    EXPECT_EQ(s.app.s.correctCount, 1);
}

TEST_F(HiddenScreenTest, TheF1ExitStillEndsTheProgramBehindTheNotice) {
    toGradePrompt();
    shrink();
    s.press(key::kF1);
    s.settle();
    expectFarewell();
}

TEST_F(HiddenScreenTest, AQuitRequestStillEndsTheProgramBehindTheNotice) {
    toGradePrompt();
    shrink();
    s.console.quit = true;
    s.keys("1");  // wakes the program; the key itself is dropped
    expectFarewell();
    EXPECT_EQ(s.app.s.askedCount, 0);
}

TEST_F(HiddenScreenTest, WhereF1IsAnOrdinaryKeyItIsDroppedLikeAnyOther) {
    s.start();
    s.settle();
    ASSERT_EQ(s.text(25, 30, 25), "Press Any Key to Continue");
    shrink();
    s.press(key::kF1);
    s.keys("x");
    enlarge();
    EXPECT_EQ(s.text(25, 30, 25), "Press Any Key to Continue");  // the title still waits
    s.keys("x");
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
}

}  // namespace
}  // namespace vk::test
