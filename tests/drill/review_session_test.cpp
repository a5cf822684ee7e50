// Today's review as a study session, on the in-memory console: misses asked again until they
// are answered right, F2 taking back the last grade (there and in typed drills), new cards
// shown before they are asked, no credit once an answer was shown, and the end box between
// the directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/grade_history.h"
#include "formats/key_text.h"
#include "review/history_reader.h"
#include "scenario.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;
constexpr Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;
const std::string kF2 = key::functionKey(2);
const std::string kTakeBackHint = "            F2 TAKES BACK THE LAST GRADE            ";

// A text in the middle of the end box's 54 columns.
std::string centredIn54(const std::string& text) {
    const std::size_t left = (54 - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(54 - left - text.size(), ' ');
}

std::time_t daysAgo(int days) {
    return std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
}

std::string cardOf(int n) {
    return packOf(n).substr(static_cast<std::size_t>(n - 1) * 441, 441);
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class ReviewSessionTest : public ::testing::Test {
  protected:
    struct Graded {
        int card;
        Direction direction;
        int daysAgo;
    };
    // Cards 1..n of packOf(n) in P.PAK, and a history of correct grades.
    void packAndHistory(int n, const std::vector<Graded>& grades) {
        s.writeFile("P.PAK", packOf(n));
        fs::create_directories(s.historyPath.parent_path());
        std::ofstream out(s.historyPath, std::ios::binary);
        out << kHistoryHeader << "\n";
        for (const Graded& g : grades) {
            GradeEvent e;
            e.time = daysAgo(g.daysAgo);
            e.pack = "/elsewhere/P.PAK";
            e.card = g.card;
            e.fingerprint = cardFingerprint(cardOf(g.card));
            e.reference = "REF " + std::to_string(g.card);
            e.direction = g.direction;
            e.grade = Grade::Correct;
            out << historyLine(e);
        }
        before = grades.size();
    }
    // Each card graded in the directions `due` three days ago (due today: box 2) and in the
    // other one yesterday (not due).
    void dueCards(int n, const std::vector<Direction>& due = {R}) {
        std::vector<Graded> grades;
        for (int c = 1; c <= n; ++c)
            for (Direction d : {R, V})
                grades.push_back({c, d, std::find(due.begin(), due.end(), d) != due.end() ? 3 : 1});
        packAndHistory(n, grades);
    }
    void startReview(AnswerMode mode = AnswerMode::Spoken) {
        s.app.answerMode = mode;
        s.app.review = review::DailyReviewRequest{10, s.historyPath.string(), {}};
        s.start();
        s.settle();
        s.keys("x");
    }
    std::string reference() const { return trimmed(s.text(7, 36, 15)); }
    // The card asked, answered aloud and graded `grade`; its reference.
    std::string answer(const std::string& grade) {
        EXPECT_EQ(s.text(19, 15, 40), "        SAY VERSE AND REFERENCE OUTLOUD,") << s.screenText();
        s.keys(" ");
        const std::string asked = reference();
        s.keys(grade);
        return asked;
    }
    std::vector<GradeEvent> written() const {
        std::ifstream in(s.historyPath);
        std::vector<GradeEvent> events;
        for (std::string line; std::getline(in, line);)
            if (auto e = parseHistoryLine(line)) events.push_back(*e);
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(before));
        return events;
    }
    std::string kinds() const {
        std::string out;
        for (const GradeEvent& e : written()) {
            static const char* const kNames[] = {"drill", "retest", "relearn", "undo"};
            out += trimmed(e.reference) + " " + kNames[static_cast<int>(e.kind)] + " " +
                   (e.grade == Grade::Correct ? "correct" : "missed") + "; ";
        }
        return out;
    }
    // The schedule the history now gives card `n` in a direction.
    review::Leitner scheduleOf(int n, Direction d) const {
        std::ifstream in(s.historyPath, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const review::ReviewHistory history = review::ReviewHistory::read(
            text, review::LocalDays()(std::time(nullptr)), review::LocalDays());
        return history.of(cardFingerprint(cardOf(n)), "", 0, "").history.in(d);
    }
    bool onMainMenu() const { return s.text(4, 33, 17) == "M A I N   M E N U"; }

    Scenario s;
    std::size_t before = 0;  // lines of the history written by the test
};

TEST_F(ReviewSessionTest, AMissComesBackAfterThreeOthersUntilAnsweredRight) {
    dueCards(5);
    startReview();
    const std::string missed = answer("2");
    EXPECT_EQ(s.text(2, 38, 13), " AGAIN = 1   ");
    EXPECT_EQ(s.attribute(2, 39), 0x71);  // the status bar's colours
    EXPECT_EQ(s.text(2, 61, 17), "VERSES LEFT =  4 ");
    for (int i = 0; i < 3; ++i) EXPECT_NE(answer("1"), missed) << i;
    // Its turn, three answers after its miss: marked as asked again.
    EXPECT_EQ(s.text(7, 6, 7), " AGAIN ");
    EXPECT_EQ(s.attribute(7, 6), 0x4F);
    s.keys(" ");
    EXPECT_EQ(reference(), missed);
    EXPECT_EQ(s.text(20, 15, 53), " 2 - INCORRECT Needs more study...(asked again soon) ");
    EXPECT_EQ(s.text(21, 15, 53), " 3 - INSTANT review of verse......(repeat the verse) ");
    s.keys("2");
    EXPECT_NE(answer("1"), missed);  // the last card never asked
    // No card left to ask for the first time: the miss at once, until it is answered right.
    EXPECT_EQ(answer("1"), missed);
    EXPECT_EQ(s.text(2, 38, 13), " AGAIN = 0   ");
    EXPECT_EQ(s.text(2, 61, 17), "VERSES LEFT =  0 ");
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");

    const std::vector<GradeEvent> events = written();
    ASSERT_EQ(events.size(), 7u) << kinds();
    EXPECT_EQ(trimmed(events[0].reference), missed);
    EXPECT_EQ(events[0].kind, GradeKind::Drill);
    EXPECT_EQ(events[0].grade, Grade::Missed);
    for (int i : {4, 6}) {
        EXPECT_EQ(trimmed(events[i].reference), missed) << kinds();
        EXPECT_EQ(events[i].kind, GradeKind::Relearn) << kinds();
    }
    EXPECT_EQ(events[4].grade, Grade::Missed);
    EXPECT_EQ(events[6].grade, Grade::Correct);
    // The day's first answer alone counts: back to box 1, due tomorrow.
    const int n = std::stoi(missed.substr(4));
    const review::Leitner schedule = scheduleOf(n, R);
    EXPECT_EQ(schedule.box, 1);
    EXPECT_EQ(schedule.asked, 2);
    EXPECT_EQ(schedule.correct, 1);

    // Relearned in the session, so the retest finds nothing left.
    s.keys("x");
    ASSERT_TRUE(onMainMenu());
    s.keys("2");
    EXPECT_TRUE(s.shown(12, 24, " NO VERSES/REFS TO BE RETESTED ON ")) << s.screenText();
}

// F2 at the next question: the card graded last is asked again, the counts and the status
// bar as before its grade, and a line in the history cancels the grade, which then leaves
// no trace in the schedule.
TEST_F(ReviewSessionTest, F2TakesBackTheLastGradeOnce) {
    dueCards(3);
    startReview();
    EXPECT_EQ(s.text(20, 15, 52), std::string(52, ' '));  // nothing to take back yet
    const std::string first = answer("2");
    EXPECT_EQ(s.text(20, 15, 52), kTakeBackHint);
    EXPECT_EQ(s.text(2, 38, 13), " AGAIN = 1   ");
    s.press(kF2);
    s.settle();
    EXPECT_EQ(s.text(20, 15, 52), std::string(52, ' '));  // once: the grade before stays
    EXPECT_EQ(s.text(7, 6, 7), std::string(7, ' '));      // a first answer again
    EXPECT_EQ(s.text(2, 38, 13), " AGAIN = 0   ");
    EXPECT_EQ(s.text(2, 61, 17), "VERSES LEFT =  3 ");
    EXPECT_EQ(s.app.s.askedCount, 0);
    EXPECT_EQ(s.app.s.remainingCount[0], 3);
    s.press(kF2);  // now as any key: the answer
    s.settle();
    EXPECT_EQ(reference(), first);
    s.keys("1");
    for (int i = 0; i < 2; ++i) answer("1");
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    EXPECT_EQ(s.app.s.askedCount, 3);
    EXPECT_EQ(s.app.s.correctCount, 3);

    const std::vector<GradeEvent> events = written();
    ASSERT_EQ(events.size(), 5u) << kinds();
    EXPECT_EQ(events[1].kind, GradeKind::Undo);
    for (const auto& [field, same] :
         {std::pair{"time", events[1].time == events[0].time},
          {"pack", events[1].pack == events[0].pack},
          {"card", events[1].card == events[0].card},
          {"fingerprint", events[1].fingerprint == events[0].fingerprint},
          {"direction", events[1].direction == events[0].direction},
          {"grade", events[1].grade == events[0].grade}})
        EXPECT_TRUE(same) << field;
    const int n = std::stoi(first.substr(4));
    const review::Leitner schedule = scheduleOf(n, R);
    EXPECT_EQ(schedule.box, 3);  // two correct grades, the miss taken back
    EXPECT_EQ(schedule.asked, 2);
}

// A typed drill of a pack takes grades back too: the score and the status bar as before the
// grade, at the next question until the answer is begun, and at the end box.
TEST_F(ReviewSessionTest, F2InATypedDrillRestoresTheScoreAndTheStatusBar) {
    s.writeFile("P.PAK", packOf(2));
    s.app.answerMode = AnswerMode::Typed;
    s.start();
    s.settle();
    s.keys("x");
    s.keys("1");
    s.keys("P.PAK\r");
    s.keys("1");
    const std::string first = reference();
    s.keys("wrong\r");
    EXPECT_EQ(s.text(19, 49, 19), "VERDICT: INCORRECT ");
    s.keys("\r");
    EXPECT_EQ(s.text(2, 1, 13), " # ASKED = 1 ");
    EXPECT_EQ(s.text(20, 15, 52), kTakeBackHint);
    s.press(kF2);
    s.settle();
    EXPECT_EQ(reference(), first);
    EXPECT_EQ(s.text(2, 1, 60), std::string(60, ' '));  // no grade given: no score shown
    EXPECT_EQ(s.text(2, 61, 17), "VERSES LEFT =  2 ");
    EXPECT_EQ(s.app.s.refToVerseMark[1], CardStatus::NotAsked);
    EXPECT_EQ(s.text(20, 15, 52), std::string(52, ' '));
    const std::string n = first.substr(4);
    s.keys("verse " + n + " second line sixth line\r");
    s.keys("\r");
    const std::string second = reference();
    EXPECT_EQ(s.text(20, 15, 52), kTakeBackHint);
    s.keys("v");  // the answer begun: the grade before stays
    EXPECT_EQ(s.text(20, 15, 52), std::string(52, ' '));
    s.press(kF2);  // typed nothing, changed nothing
    s.settle();
    EXPECT_EQ(s.text(8, 6, 3), "v..");
    s.keys("\b" + std::string("verse ") + second.substr(4) + " second line sixth line\r");
    s.keys("2");  // a 2 meant as a 1
    EXPECT_EQ(s.text(2, 1, 13), " # ASKED = 2 ");
    EXPECT_EQ(s.text(2, 18, 15), " # CORRECT = 1 ");
    EXPECT_EQ(s.text(20, 14, 54), centredIn54("F2 takes back the last grade"));
    s.press(kF2);
    s.settle();
    EXPECT_EQ(reference(), second);
    EXPECT_EQ(s.text(2, 1, 13), " # ASKED = 1 ");
    EXPECT_EQ(s.text(2, 35, 21), " CURRENT SCORE = 100%");
    EXPECT_EQ(s.text(19, 15, 52), "          TYPE THE VERSE FROM MEMORY, THEN          ");
    s.keys("verse " + second.substr(4) + " second line sixth line\r");
    s.keys("1");
    EXPECT_EQ(s.text(2, 1, 13), " # ASKED = 2 ");
    EXPECT_EQ(s.text(2, 18, 15), " # CORRECT = 2 ");
    EXPECT_EQ(s.text(21, 20, 42), "      Press any key to return to Menu     ");
    EXPECT_EQ(kinds(), "REF " + n + " drill missed; REF " + n + " undo missed; REF " + n +
                           " drill correct; REF " + second.substr(4) + " drill missed; REF " +
                           second.substr(4) + " undo missed; REF " + second.substr(4) +
                           " drill correct; ");
}

// A retest of typed answers: the entry graded last is asked again, its card's mark and the
// entries left as before.
TEST_F(ReviewSessionTest, F2InATypedRetestAsksTheEntryAgain) {
    s.writeFile("P.PAK", packOf(2));
    s.app.answerMode = AnswerMode::Typed;
    s.start();
    s.settle();
    s.keys("x");
    s.keys("1");
    s.keys("P.PAK\r");
    s.keys("1");
    for (int i = 0; i < 2; ++i) {
        s.keys("wrong\r");
        s.keys("\r");
    }
    s.keys("x");
    ASSERT_TRUE(onMainMenu()) << s.screenText();
    s.keys("2");
    s.keys("1");
    const std::string first = reference();
    s.keys("verse " + first.substr(4) + " second line sixth line\r");
    s.keys("\r");
    EXPECT_EQ(s.text(2, 61, 17), " VERSES LEFT = 1 ");
    s.press(kF2);
    s.settle();
    EXPECT_EQ(reference(), first);
    EXPECT_EQ(s.text(2, 61, 17), "VERSES LEFT =  2 ");
    const int n = std::stoi(first.substr(4));
    EXPECT_EQ(s.app.s.refToVerseMark[n], CardStatus::Missed);
    EXPECT_EQ(s.app.s.missedRefToVerse.missedLeft, 2);
    for (int i = 0; i < 2; ++i) {
        s.keys("verse " + reference().substr(4) + " second line sixth line\r");
        s.keys("\r");
    }
    EXPECT_EQ(s.text(19, 16, 51), "You have been retested with all missed verses/refs.");
    EXPECT_EQ(s.text(20, 14, 54), centredIn54("F2 takes back the last grade"));
    const std::vector<GradeEvent> events = written();
    ASSERT_EQ(events.size(), 6u) << kinds();
    EXPECT_EQ(events[3].kind, GradeKind::Undo);
    EXPECT_EQ(events[3].time, events[2].time);
    EXPECT_EQ(events[2].kind, GradeKind::Retest);
}

// The classic drill keeps its keys: F2 is a key like any other at its question.
TEST_F(ReviewSessionTest, TheSpokenDrillOfAPackTakesNoGradeBack) {
    s.writeFile("P.PAK", packOf(2));
    s.start();
    s.settle();
    s.keys("x");
    s.keys("1");
    s.keys("P.PAK\r");
    s.keys("1");
    answer("2");
    EXPECT_EQ(s.text(20, 15, 52), std::string(52, ' '));
    s.press(kF2);
    s.settle();
    EXPECT_EQ(s.text(19, 15, 12), " 1 - CORRECT");
    s.keys("1");
    EXPECT_EQ(s.text(20, 14, 54), std::string(54, ' '));
    EXPECT_EQ(written().size(), 2u);
}

// The first appearance of a card never graded in a direction shows it whole, then asks it.
TEST_F(ReviewSessionTest, ANewCardIsShownWholeBeforeItIsAsked) {
    // Graded from reference to verse only: new from verse to reference.
    packAndHistory(1, {{1, R, 3}});
    startReview();
    // From reference to verse it is known: asked at once.
    EXPECT_EQ(s.text(7, 6, 5), std::string(5, ' '));
    answer("1");
    s.keys("x");
    // From verse to reference it is new: the whole card, marked, and a key goes on.
    EXPECT_EQ(s.text(7, 6, 5), " NEW ");
    EXPECT_EQ(s.attribute(7, 6), 0x4F);
    EXPECT_EQ(s.text(7, 36, 5), "REF 1");
    EXPECT_EQ(s.text(8, 6, 7), "verse 1");
    EXPECT_EQ(s.text(19, 15, 52), "   A NEW CARD: READ IT UNTIL YOU CAN SAY IT, THEN   ");
    EXPECT_EQ(s.text(21, 15, 52), "    PRESS ANY KEY TO BE ASKED IT, OR F1 TO EXIT     ");
    EXPECT_EQ(s.attribute(19, 15), 0x30);
    EXPECT_TRUE(written().size() == 1u);  // nothing graded by seeing it
    s.keys("x");
    EXPECT_EQ(s.text(7, 1, 80), s.text(7, 1, 5) + std::string(70, ' ') + s.text(7, 76, 5));
    EXPECT_EQ(s.text(8, 6, 7), "verse 1");  // the verse is the question
    EXPECT_EQ(s.text(19, 15, 40), "        SAY VERSE AND REFERENCE OUTLOUD,");
    EXPECT_EQ(answer("1"), "REF 1");
    EXPECT_EQ(kinds(), "REF 1 drill correct; REF 1 drill correct; ");
}

// Once the answer was shown, an instant review earns nothing for the day: the typed verdict's
// 3 records the miss, and the answer retyped is a relearning answer.
TEST_F(ReviewSessionTest, NoCreditOnceTheAnswerWasShown) {
    dueCards(1);
    startReview(AnswerMode::Typed);
    s.keys("verse one\r");
    EXPECT_EQ(s.text(19, 49, 19), "VERDICT: INCORRECT ");
    EXPECT_EQ(s.text(21, 15, 53), " 3 - INSTANT review of verse......(counts as missed) ");
    s.keys("3");
    EXPECT_EQ(s.text(7, 6, 7), " AGAIN ");
    EXPECT_EQ(s.text(2, 38, 13), " AGAIN = 1   ");
    s.keys("verse 1 second line sixth line\r");
    EXPECT_EQ(s.text(19, 51, 17), "VERDICT: CORRECT ");
    EXPECT_EQ(s.text(21, 15, 53), " 3 - INSTANT review of verse......(repeat the verse) ");
    s.keys("\r");
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    EXPECT_EQ(kinds(), "REF 1 drill missed; REF 1 relearn correct; ");
    EXPECT_EQ(scheduleOf(1, R).box, 1);
    EXPECT_EQ(s.app.s.correctCount, 0);
}

TEST_F(ReviewSessionTest, TheEndBoxBetweenTheDirectionsNamesTheNextAndEscEndsTheReview) {
    dueCards(1, {R, V});
    startReview();
    answer("1");
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    EXPECT_EQ(s.text(20, 14, 54), centredIn54("F2 takes back the last grade, Esc returns to Menu"));
    EXPECT_EQ(s.text(21, 20, 42), "   Press any key for Verse to Reference   ");
    EXPECT_EQ(s.attribute(21, 20), 0x4F);
    // F2 there takes the grade back: the direction goes on.
    s.press(kF2);
    s.settle();
    EXPECT_EQ(s.text(18, 13, 3), "┌──");
    EXPECT_EQ(s.attribute(19, 15), 0x30);
    answer("1");
    s.press(key::kEsc);
    s.settle();
    ASSERT_TRUE(onMainMenu()) << s.screenText();
    EXPECT_EQ(s.app.s.reviewPending, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(kinds(), "REF 1 drill correct; REF 1 undo correct; REF 1 drill correct; ");
    EXPECT_EQ(scheduleOf(1, R).box, 3);
    EXPECT_EQ(scheduleOf(1, V).box, 2);  // left for another day
    s.keys("5");
    EXPECT_EQ(s.text(7, 30, 25), "VERSE KEEPER INSTRUCTIONS");
}

// The last direction's end box goes to the menu with any key, as a drill's does.
TEST_F(ReviewSessionTest, TheLastEndBoxReturnsToTheMenu) {
    dueCards(1, {V});
    startReview();
    answer("1");
    EXPECT_EQ(s.text(20, 14, 54), centredIn54("F2 takes back the last grade"));
    EXPECT_EQ(s.text(21, 20, 42), "      Press any key to return to Menu     ");
    s.press(key::kEsc);
    s.settle();
    EXPECT_TRUE(onMainMenu()) << s.screenText();
}

}  // namespace
}  // namespace vk::test
