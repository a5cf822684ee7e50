// Drills and retests on the in-memory console with the seconds of the clock fixed.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "drill/drill.h"
#include "formats/grade_history.h"
#include "formats/key_text.h"
#include "records/card_text.h"
#include "scenario.h"

namespace vk::test {
namespace {

// Drives the whole program through a scripted console: each test writes small packs, sends keys,
// then checks screen cells by row and column, the session state and the grade history. The fixture
// walks from the title through the main menu to the first question, and then reveals and grades
// one card at a time. The title is passed only once, so a second drill in the same test must begin
// at the main menu, after a key has closed the end box. Tests that need another starting point
// send the keys themselves. Retests work on the marks a drill left in the session state, so a
// drill normally comes first.
class DrillTest : public ::testing::Test {
  protected:
    // Starts a drill of `name` in direction `mode` ("1" or "2"); stops at the first question.
    void drill(const std::string& name, const std::string& mode) {
        // The guard lets a test call this twice: the title takes its "x" once, and a later call
        // goes straight to "1" on the main menu.
        if (!s.ended() && !started_) {
            s.start();
            s.settle();
            s.keys("x");
            started_ = true;
        }
        s.keys("1");
        s.keys(name + "\r");
        s.keys(mode);
    }
    // Answers the question on screen and grades it.
    void answer(const std::string& grade) {
        // An ASSERT in a helper returns from the helper only, so after a mismatch the test body
        // goes on; the screen text in the message shows where the keys had led.
        ASSERT_EQ(s.text(19, 15, 40), "        SAY VERSE AND REFERENCE OUTLOUD,") << s.screenText();
        s.keys(" ");
        ASSERT_EQ(s.text(19, 15, 12), " 1 - CORRECT") << s.screenText();
        s.keys(grade);
    }
    // The whole status row, 80 columns. Before the first grade it is blank, and the tests compare
    // its first 60 columns for the score and read the cards left from column 61.
    std::string status() const { return s.row(2); }
    // The number of the card being asked in a drill, counted from 1. In a retest the tests read
    // drawnEntry instead, which is a place in the list of misses and not a card number.
    int shownCard() const { return s.app.s.drawnCard; }

    Scenario s;
    bool started_ = false;
};

TEST_F(DrillTest, DirectionScreenLayoutAndRefusedKeys) {
    s.writeFile("P.PAK", packOf(2));
    s.start();
    s.settle();
    s.keys("x");
    s.keys("1");
    s.keys("P.PAK\r");
    EXPECT_EQ(s.text(10, 29, 23), " 1 - REFERENCE to VERSE");
    EXPECT_EQ(s.attribute(10, 29), 0x70);
    // The colour changes inside the row: column 29 is the leading space, column 33 the space after
    // the dash.
    EXPECT_EQ(s.attribute(10, 33), 0x71);
    EXPECT_EQ(s.text(12, 29, 23), " 2 - VERSE to REFERENCE");
    EXPECT_EQ(s.text(23, 19, 44), " Press selection to continue, or F1 to exit ");
    // The count is taken before the refused keys, so the check below proves that they add no tone,
    // whatever sounded earlier.
    const auto tones = s.tones.tones.size();
    for (const std::string& k : {std::string("a"), std::string("3"), key::kEnter, key::kUp})
        s.keys(k);
    EXPECT_EQ(s.tones.tones.size(), tones);
    EXPECT_EQ(s.text(10, 29, 23), " 1 - REFERENCE to VERSE");
}

TEST_F(DrillTest, QuestionRevealAndStatusBar) {
    s.writeFile("P.PAK", packOf(3));
    drill("P.PAK", "1");
    const int c = shownCard();
    // Padded to the 15 columns of the reference field: "REF " and one digit leave 10 spaces, two
    // digits leave 9.
    EXPECT_EQ(s.text(7, 36, 15), "REF " + std::to_string(c) + std::string(c < 10 ? 10 : 9, ' '));
    EXPECT_EQ(s.text(8, 6, 70), std::string(70, ' '));  // the verse stays hidden
    EXPECT_EQ(s.text(21, 15, 52), "  PRESS ANY KEY TO CHECK YOUR ANSWER, OR F1 TO EXIT ");
    EXPECT_EQ(s.attribute(1, 1), 0x44);
    EXPECT_EQ(s.text(1, 38, 5), "P.PAK");
    EXPECT_EQ(s.attribute(1, 38), 0x07);
    EXPECT_EQ(status(), std::string(80, ' '));
    EXPECT_EQ(s.attribute(2, 1), 0x71);
    s.keys(" ");
    EXPECT_EQ(s.text(8, 6, 7), "verse " + std::to_string(c));
    EXPECT_EQ(s.text(13, 6, 10), "sixth line");
    EXPECT_EQ(s.text(20, 15, 53), " 2 - INCORRECT Needs more study...(go to next verse) ");
    // The number left appears with the answer and still counts the card on screen; it falls to 2
    // only once that card is graded.
    EXPECT_EQ(s.text(2, 61, 19), "VERSES LEFT =  3   ");
    s.keys("1");
    EXPECT_EQ(status().substr(0, 60),
              " # ASKED = 1      # CORRECT = 1    CURRENT SCORE = 100%     ");
    EXPECT_EQ(s.text(2, 61, 19), "VERSES LEFT =  2   ");
    answer("2");
    EXPECT_EQ(status().substr(0, 60),
              " # ASKED = 2      # CORRECT = 1    CURRENT SCORE =  50 %    ");
    // One card left has a layout of its own: the text starts one column further right and has one
    // space before the number, where 0, 2 and 3 have two.
    EXPECT_EQ(s.text(2, 61, 17), " VERSES LEFT = 1 ");
    answer("2");
    // One right of three asked is 33.3 percent, shown without its fraction.
    EXPECT_EQ(s.text(2, 52, 6), " 33 % ");
    EXPECT_EQ(s.text(2, 61, 17), "VERSES LEFT =  0 ");
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    EXPECT_EQ(s.text(21, 20, 42), "      Press any key to return to Menu     ");
    EXPECT_EQ(s.attribute(19, 18), 0x4F);
    s.keys("x");
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
}

TEST_F(DrillTest, VerseToReferenceHidesTheReferenceUntilRevealed) {
    s.writeFile("P.PAK", packOf(1));
    drill("P.PAK", "2");
    EXPECT_EQ(s.text(7, 36, 15), std::string(15, ' '));
    EXPECT_EQ(s.text(8, 6, 7), "verse 1");
    s.keys(" ");
    EXPECT_EQ(s.text(7, 36, 5), "REF 1");
}

// Key 3 hides the answer and asks the same card again as often as it is pressed. It leaves the
// counts, the status bar and the card's mark as they were, so a card can be reread before it is
// graded.
TEST_F(DrillTest, InstantReviewChangesNothingAndGradeKeysOnly) {
    s.writeFile("P.PAK", packOf(2));
    drill("P.PAK", "1");
    const int c = shownCard();
    s.keys(" ");
    for (int i = 0; i < 3; ++i) {
        s.keys("3");
        EXPECT_EQ(shownCard(), c);
        EXPECT_EQ(s.text(8, 6, 70), std::string(70, ' '));  // the question again
        s.keys(" ");
    }
    // The loop ended on a revealed answer, so these keys reach the grade prompt, which takes none
    // of them as a grade.
    for (const std::string& k : {std::string("4"), std::string("a"), key::kEnter, key::kLeft})
        s.keys(k);
    EXPECT_EQ(s.app.s.askedCount, 0);
    EXPECT_EQ(status().substr(0, 60), std::string(60, ' '));
    EXPECT_EQ(s.text(2, 61, 19), "VERSES LEFT =  2   ");
    EXPECT_EQ(s.app.s.refToVerseMark[c], CardStatus::NotAsked);
}

TEST_F(DrillTest, AKeyTypedDuringTheRevealIsDiscarded) {
    s.writeFile("P.PAK", packOf(2));
    drill("P.PAK", "1");
    // Both keys are queued before the program runs on: the space reveals the answer, and the grade
    // prompt must still be waiting afterwards with nothing counted.
    s.type(" 1");  // "1" arrives while the answer is being drawn
    s.settle();
    EXPECT_EQ(s.app.s.askedCount, 0);
    EXPECT_EQ(s.text(19, 15, 12), " 1 - CORRECT");
}

TEST_F(DrillTest, EveryCardOfA120CardDrillIsAskedExactlyOnce) {
    s.writeFile("BIG.PAK", packOf(120));
    s.clock.seconds = 17;
    drill("BIG.PAK", "2");
    std::set<int> asked;
    for (int i = 0; i < 120; ++i) {
        asked.insert(shownCard());
        // i % 3 is 0 for 0, 3, ... 117, which makes 40 misses and leaves the 80 correct answers
        // checked below.
        answer(i % 3 ? "1" : "2");
    }
    // 120 questions giving 120 different numbers means that none came twice and none was left out.
    EXPECT_EQ(asked.size(), 120u);
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    EXPECT_EQ(s.app.s.askedCount, 120);
    EXPECT_EQ(s.app.s.correctCount, 80);
}

TEST_F(DrillTest, TheSameSecondGivesTheSameOrder) {
    s.writeFile("P.PAK", packOf(10));
    // The clock's second is what the order of the cards hangs on; it stays at 5 through both
    // drills, so the second must repeat the first card by card.
    s.clock.seconds = 5;
    drill("P.PAK", "1");
    std::vector<int> first;
    for (int i = 0; i < 10; ++i) {
        first.push_back(shownCard());
        answer("1");
    }
    s.keys("x");
    drill("P.PAK", "1");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(shownCard(), first[i]);
        answer("1");
    }
}

TEST_F(DrillTest, AnEmptySelectionReturnsToTheMenu) {
    // 100 bytes are less than half of a 441-byte record, so the pack yields no card and there is
    // nothing to ask.
    s.writeFile("TINY.PAK", std::string(100, 'x'));
    drill("TINY.PAK", "2");
    // The message is held for a pause and then gives way to the menu, so it is looked for among
    // the recent frames, while the menu is read from the present screen.
    EXPECT_TRUE(s.shown(22, 19, "You have no selections available"));
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
    EXPECT_GE(s.clock.time.count(), 1200000);
}

TEST_F(DrillTest, F1DuringADrillEndsWithoutTheScore) {
    s.writeFile("P.PAK", packOf(2));
    drill("P.PAK", "1");
    s.press(key::kF1);
    s.settle();
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.text(9, 22, 35), "May the Lord of peace Himself give ");
}

// Retests.

TEST_F(DrillTest, NothingToRetestBeforeAnyDrill) {
    s.start();
    s.settle();
    s.keys("x");
    // Taken just before the key, so that the difference measures the pause of the message alone:
    // at least 1.5 seconds, in microseconds.
    const Micros before = s.clock.time;
    s.keys("2");
    EXPECT_EQ(s.text(12, 24, 34), " NO VERSES/REFS TO BE RETESTED ON ");
    EXPECT_EQ(s.attribute(12, 24), 0x4F);
    EXPECT_GE((s.clock.time - before).count(), 1500000);
    s.keys("6");
    EXPECT_TRUE(s.ended());
}

TEST_F(DrillTest, RetestOfOneDirectionEndsOnTheRetestScreen) {
    s.writeFile("P.PAK", packOf(4));
    drill("P.PAK", "1");
    std::set<int> missed;
    for (int i = 0; i < 4; ++i) {
        // The order is not known beforehand, so the card numbers are collected as they come: the
        // first three asked are missed, the fourth is known.
        if (i < 3) missed.insert(shownCard());
        answer(i < 3 ? "2" : "1");
    }
    s.keys("x");
    s.keys("2");
    s.keys("2");  // no misses from verse to reference
    EXPECT_TRUE(s.shown(22, 21, "You have no selections to be retested on"));
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
    s.keys("2");
    s.keys("1");
    EXPECT_EQ(status().substr(0, 60), std::string(60, ' '));
    std::set<int> retested;
    for (int i = 0; i < 3; ++i) {
        // A set of the places in the list of misses: three different ones show that no miss was
        // offered twice.
        retested.insert(s.app.s.drawnEntry);
        s.keys(" ");
        // The number left before this grade: 3, 2, then 1 in its shifted layout. The cut to 17
        // columns lets both layouts be compared.
        EXPECT_EQ(s.text(2, 61, 19).substr(0, 17),
                  i == 2 ? " VERSES LEFT = 1 " : "VERSES LEFT =  " + std::to_string(3 - i) + " ");
        // The second entry is missed again. It still leaves the retest, and the menu below finds
        // nothing more to offer.
        s.keys(i == 1 ? "2" : "1");
    }
    EXPECT_EQ(retested.size(), 3u);
    EXPECT_EQ(s.text(2, 61, 17), "VERSES LEFT =  0 ");
    EXPECT_EQ(s.text(19, 16, 51), "You have been retested with all missed verses/refs.");
    EXPECT_EQ(s.text(21, 30, 23), "Press any key for menu ");
    s.keys("x");
    s.keys("2");
    EXPECT_EQ(s.text(12, 24, 34), " NO VERSES/REFS TO BE RETESTED ON ");
    EXPECT_EQ(s.app.s.sessionMode, SessionMode::Retest);
}

TEST_F(DrillTest, RetestAcrossDirectionsAndMatchingReferences) {
    // Cards 1 and 2 share a reference; every card is missed in both directions.
    s.writeFile("P.PAK", packCard("SAME", "a") + packCard("SAME", "b") + packCard("OTHER", "c"));
    drill("P.PAK", "1");
    for (int i = 0; i < 3; ++i) answer("2");
    s.keys("x");
    // A drill runs one direction; give the other direction misses as a second drill would.
    SessionState& st = s.app.s;
    for (int c = 1; c <= 3; ++c) st.verseToRefMark[c] = CardStatus::Missed;
    s.keys("2");
    s.keys("1");
    ASSERT_EQ(st.missedRefToVerse.missedCount, 3);
    // Grade 2 on a SAME entry marks only the card it came from MissedAgain; grade 1 on
    // the other SAME entry marks both Relearned.
    bool firstSame = true;
    for (int i = 0; i < 3; ++i) {
        // Copied before the grade, because grading moves drawnEntry on to the next entry.
        // drawnEntry counts from 1, the list from 0.
        const MissedEntry entry = st.missedRefToVerse.entries[st.drawnEntry - 1];
        s.keys(" ");
        if (entry.reference.rfind("SAME", 0) == 0) {
            s.keys(firstSame ? "2" : "1");
            if (firstSame) {
                EXPECT_EQ(st.refToVerseMark[entry.card], CardStatus::MissedAgain);
                // The cards sharing the reference are 1 and 2, so 3 minus one gives the other: 3 -
                // 1 = 2, 3 - 2 = 1.
                EXPECT_EQ(st.refToVerseMark[3 - entry.card], CardStatus::Missed);
            }
            firstSame = false;
        } else {
            s.keys("1");
        }
    }
    // The right answer on the second SAME entry reaches both cards by their common reference, even
    // the one just marked MissedAgain.
    EXPECT_EQ(st.refToVerseMark[1], CardStatus::Relearned);
    EXPECT_EQ(st.refToVerseMark[2], CardStatus::Relearned);
    // Misses from verse to reference are still open, and the end box has the drill's wording; in
    // the tests where the other direction holds none, it has the retest's.
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    s.keys("x");
    s.keys("2");
    s.keys("1");
    EXPECT_TRUE(s.shown(22, 21, "You have no selections to be retested on"));
    EXPECT_EQ(s.text(4, 33, 17), "M A I N   M E N U");
    s.keys("2");
    s.keys("2");
    EXPECT_EQ(s.text(8, 6, 1).size(), 1u);
    EXPECT_EQ(st.missedVerseToRef.missedLeft, 3);
}

TEST_F(DrillTest, RetestGradeTwoMarksTheMissedCardNotAKnownTwin) {
    s.writeFile("P.PAK",
                packCard("SAME 1:1", "a") + packCard("OTHER", "b") + packCard("SAME 1:1", "c"));
    drill("P.PAK", "1");
    // Only card 3 is missed, whenever it comes up. Card 1 has the same reference and comes earlier
    // in the pack, so a mark set by reference alone would fall on it.
    for (int i = 0; i < 3; ++i) answer(shownCard() == 3 ? "2" : "1");
    SessionState& st = s.app.s;
    ASSERT_EQ(st.refToVerseMark[1], CardStatus::Known);
    ASSERT_EQ(st.refToVerseMark[3], CardStatus::Missed);
    s.keys("x");
    s.keys("2");
    s.keys("1");
    s.keys(" ");
    s.keys("2");
    EXPECT_EQ(st.refToVerseMark[1], CardStatus::Known);
    EXPECT_EQ(st.refToVerseMark[3], CardStatus::MissedAgain);
    EXPECT_EQ(s.text(19, 16, 51), "You have been retested with all missed verses/refs.");
    s.keys("x");
    s.keys("2");  // card 3 is not offered again
    EXPECT_EQ(s.text(12, 24, 34), " NO VERSES/REFS TO BE RETESTED ON ");
}

TEST_F(DrillTest, ARetestOfSixtyMissesKeepsEveryOne) {
    s.writeFile("BIG.PAK", packOf(60));
    drill("BIG.PAK", "2");
    for (int i = 0; i < 60; ++i) answer("2");
    s.keys("x");
    s.keys("2");
    s.keys("2");
    ASSERT_EQ(s.app.s.missedVerseToRef.missedCount, 60);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        // packOf gives each card its own reference, so 60 different references mean that no miss
        // was dropped or repeated.
        seen.insert(s.app.s.missedVerseToRef.entries[s.app.s.drawnEntry - 1].reference);
        s.keys(" ");
        s.keys("1");
    }
    EXPECT_EQ(seen.size(), 60u);
    EXPECT_EQ(s.text(19, 16, 51), "You have been retested with all missed verses/refs.");
}

// The grade lines the history holds, the header checked and left out.
std::vector<GradeEvent> historyOf(const Scenario& s) {
    std::ifstream in(s.historyPath);
    std::vector<GradeEvent> events;
    std::string line;
    // EXPECT and not ASSERT, since gtest allows a fatal assertion only in a function that returns
    // void.
    EXPECT_TRUE(std::getline(in, line) && isHistoryHeader(line)) << line;
    while (std::getline(in, line)) {
        auto event = parseHistoryLine(line);
        EXPECT_TRUE(event) << line;
        // A line that does not parse has already failed the test; it is skipped so that an empty
        // result is never dereferenced.
        if (event) events.push_back(*event);
    }
    return events;
}

// A Unicode pack's card is shown as its characters, a wide one in two cells, and its grade
// is kept under the fingerprint of its whole record.
TEST_F(DrillTest, AUnicodeCardIsShownAsItsCharacters) {
    const std::string record = unicodeRecord("요한 3:16", {"하나님이 세상을 이처럼 사랑하사"});
    s.writeFile("MEMORY.PKU", record);
    drill("MEMORY.PKU", "2");
    // Fourteen wide characters take 28 columns and three spaces 3 more; with 39 blanks that fills
    // the 70 columns of the verse line.
    EXPECT_EQ(s.text(8, 6, 70), "하나님이 세상을 이처럼 사랑하사" + std::string(39, ' '))
        << s.screenText();
    EXPECT_EQ(s.text(7, 36, 15), std::string(15, ' '));
    s.keys(" ");
    EXPECT_EQ(s.text(7, 36, 15), "요한 3:16" + std::string(6, ' ')) << s.screenText();
    s.keys("1");
    const std::vector<GradeEvent> events = historyOf(s);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reference, "요한 3:16");
    EXPECT_EQ(events[0].fingerprint, cardFingerprint(record));  // the whole 1,746 bytes
}

TEST_F(DrillTest, EveryGradeOfADrillAndARetestGoesIntoTheHistory) {
    s.writeFile("P.PAK", packOf(2));
    drill("P.PAK", "2");
    const int missed = shownCard();
    answer("3");  // the instant review is no grade
    answer("2");
    const int known = shownCard();
    answer("1");
    s.keys("x");
    s.keys("2");
    s.keys("2");
    s.keys(" ");
    s.keys("1");

    const std::vector<GradeEvent> events = historyOf(s);
    ASSERT_EQ(events.size(), 3u);
    // The history names a pack by its resolved path, so the expected one is resolved the same way.
    const std::string pack = std::filesystem::canonical(s.path("P.PAK")).string();
    const struct {
        int card;
        GradeKind kind;
        Grade grade;
    } expected[] = {{missed, GradeKind::Drill, Grade::Missed},
                    {known, GradeKind::Drill, Grade::Correct},
                    {missed, GradeKind::Retest, Grade::Correct}};
    const std::string bytes = packOf(2);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const GradeEvent& e = events[i];
        const int card = expected[i].card;
        EXPECT_EQ(e.pack, pack);
        EXPECT_EQ(e.card, card);
        EXPECT_EQ(e.fingerprint,
                  cardFingerprint(std::string_view(bytes).substr((card - 1) * 441, 441)));
        EXPECT_EQ(e.reference, "REF " + std::to_string(card));
        EXPECT_EQ(e.direction, Direction::VerseToReference);
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.grade, expected[i].grade);
        // The time of a grade is compared with the machine's clock, not the scenario's, hence a
        // margin of 60 seconds.
        EXPECT_LE(std::abs(e.time - std::time(nullptr)), 60);
    }
    EXPECT_EQ(s.history.failure(), "");
}

TEST_F(DrillTest, AHistoryThatCannotBeWrittenChangesNothingOnScreen) {
    auto run = [](bool blocked) {
        Scenario scenario;
        // The history lies below the folder "state"; a plain file of that name keeps the folder
        // from being made, so the write fails.
        if (blocked) scenario.writeFile("state", "a file where the folder should be");
        scenario.writeFile("P.PAK", packOf(3));
        scenario.start();
        scenario.settle();
        std::vector<std::string> screens;
        // The keys miss one card, answer one, take an instant review, answer the last and retest
        // the miss, so that each kind of grade meets the failing history.
        for (const char* k : {"x", "1", "P.PAK\r", "1", " ", "2", " ", "1", " ", "3", " ", "1", "x",
                              "2", "1", " ", "2"}) {
            scenario.keys(k);
            screens.push_back(scenario.screenText());
        }
        EXPECT_EQ(scenario.history.failure().empty(), !blocked) << scenario.history.failure();
        return screens;
    };
    const auto blocked = run(true), kept = run(false);
    ASSERT_EQ(blocked.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].find("Bytes free") != std::string::npos) continue;  // folder and disk differ
        EXPECT_EQ(blocked[i], kept[i]) << "key " << i;
    }
    // Two runs stuck on the same wrong screen would also be equal; this shows that the keys led as
    // far as the retest.
    EXPECT_NE(kept.back().find("VERSES LEFT"), std::string::npos) << kept.back();
}

TEST(LoadedCard, TheFingerprintOfALoadedCardIsTakenOverItsRecord) {
    SessionState s;
    // Slots count from 1, so three places serve cards 1 and 2 and slot 0 stays empty.
    s.cardRef.assign(3, {});
    s.cardLine.assign(3, {});
    const std::string classic = packRecord("JOHN 3:16", {"For God"});
    const CardTexts texts = cardTextsOf(PackKind::Classic, classic);
    s.cardRef[1] = texts.reference;
    s.cardLine[1] = texts.lines;
    // A classic card keeps no record of its own here: its 441 bytes are put together again from
    // the reference and the lines, and must match exactly for the fingerprint to hold.
    EXPECT_EQ(loadedCardRecord(s, 1), classic);
    // A Unicode card's texts are filled to columns, its record to bytes: the record counts.
    s.packKind = PackKind::Unicode;
    const std::string unicode = unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир"});
    s.cardRecord.assign(3, {});
    s.cardRecord[2] = unicode;
    EXPECT_EQ(loadedCardRecord(s, 2).size(), 1746u);
    EXPECT_EQ(cardFingerprint(loadedCardRecord(s, 2)), cardFingerprint(unicode));
}

}  // namespace
}  // namespace vk::test
