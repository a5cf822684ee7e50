// Today's review (versekit --review) on the in-memory console: the cards due in each
// direction of every pack in the folder, drilled as one pack, and the grades it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "formats/grade_history.h"
#include "ordinary_user.h"
#include "records/unicode_record.h"
#include "review/history_reader.h"
#include "scenario.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;
constexpr Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;

// Local noon of the day `back` days before today.
std::time_t noonDaysAgo(int back) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    parts.tm_mday -= back;
    parts.tm_hour = 12;
    parts.tm_min = parts.tm_sec = 0;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

std::string dayFromToday(int ahead) {
    return review::dayText(review::LocalDays()(std::time(nullptr)) + ahead);
}

struct Graded {
    std::string record;
    int daysAgo;
    Direction direction;
    Grade grade;
};

// The history a week of drills left: the cards' own packs do not matter to the schedule.
void writeHistory(const Scenario& s, const std::vector<Graded>& grades,
                  const std::string& extra = "") {
    fs::create_directories(s.historyPath.parent_path());
    std::ofstream out(s.historyPath, std::ios::binary);
    out << kHistoryHeader << "\n" << extra;
    for (const Graded& g : grades) {
        GradeEvent e;
        e.time = noonDaysAgo(g.daysAgo);
        e.pack = "/elsewhere/DUE.PAK";
        e.card = 1;
        e.fingerprint = cardFingerprint(g.record);
        const std::string reference =
            g.record.substr(0, g.record.size() == kPackRecordLength ? 15 : kUnicodeReferenceBytes);
        e.reference = reference.substr(0, reference.find_last_not_of(' ') + 1);
        e.direction = g.direction;
        e.grade = g.grade;
        out << historyLine(e);
    }
}

std::vector<Graded> bothWays(const std::string& record, int daysAgo, Grade grade) {
    return {{record, daysAgo, R, grade}, {record, daysAgo, V, grade}};
}

std::vector<GradeEvent> writtenSince(const Scenario& s, std::size_t skip) {
    std::ifstream in(s.historyPath);
    std::vector<GradeEvent> events;
    for (std::string line; std::getline(in, line);)
        if (auto e = parseHistoryLine(line)) events.push_back(*e);
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(skip));
    return events;
}

// Card n of packOf(n) and of every larger packOf.
std::string cardOf(int n) {
    return packOf(n).substr(static_cast<std::size_t>(n - 1) * 441, 441);
}

// versekit --review started, past its title.
void review(Scenario& run, std::size_t newCards = 10) {
    run.app.review = review::DailyReviewRequest{newCards, run.historyPath.string(), {}};
    run.start();
    run.settle();
    run.keys("x");
}

class ReviewTest : public ::testing::Test {
  protected:
    void start(std::size_t newCards = 10) { review(s, newCards); }
    // The reference on the question, once the answer is shown; then graded, missed when
    // it is `toMiss`.
    std::string answer(const std::string& grade, const std::string& toMiss = "") {
        if (s.text(7, 6, 5) == " NEW ") s.keys(" ");  // a card never graded is shown first
        EXPECT_EQ(s.text(19, 15, 40), "        SAY VERSE AND REFERENCE OUTLOUD,") << s.screenText();
        s.keys(" ");
        verse = s.text(8, 6, 70);
        std::string reference = s.text(7, 36, 15);
        reference = reference.substr(0, reference.find_last_not_of(' ') + 1);
        s.keys(reference == toMiss ? "2" : grade);
        return reference;
    }
    bool onMainMenu() const { return s.text(4, 33, 17) == "M A I N   M E N U"; }
    bool showing(const std::string& text) const {
        return s.screenText().find(text) != std::string::npos;
    }

    Scenario s;
    std::string verse;  // the first verse line of the card last answered, as shown
};

TEST_F(ReviewTest, DueInOneDirectionOnlyThenTheMainMenu) {
    s.writeFile("P.PAK", packOf(3));
    std::vector<Graded> grades = {{cardOf(1), 3, R, Grade::Correct},
                                  {cardOf(1), 1, V, Grade::Correct}};
    for (int c : {2, 3})
        for (const Graded& g : bothWays(cardOf(c), 1, Grade::Correct)) grades.push_back(g);
    writeHistory(s, grades, "a line torn by a full disk\n");
    start();
    EXPECT_EQ(s.text(1, 38, 9), "DUE TODAY");
    EXPECT_FALSE(s.shown(10, 29, " 1 - REFERENCE to VERSE"));  // no direction screen
    EXPECT_EQ(s.text(7, 36, 5), "REF 1");
    // Classic cards alone: the review is a classic pack, written to the screen as one.
    EXPECT_EQ(s.app.s.packKind, PackKind::Classic);
    EXPECT_TRUE(s.app.s.cardRecord.empty());
    s.keys(" ");
    EXPECT_EQ(s.text(2, 61, 17), " VERSES LEFT = 1 ");
    s.keys("1");
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    s.keys("x");
    EXPECT_TRUE(onMainMenu()) << s.screenText();

    const std::vector<GradeEvent> written = writtenSince(s, grades.size());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].pack, fs::canonical(s.path("P.PAK")).string());
    EXPECT_EQ(written[0].card, 1);
    EXPECT_EQ(written[0].fingerprint, cardFingerprint(cardOf(1)));
    EXPECT_EQ(written[0].direction, R);
    EXPECT_EQ(written[0].kind, GradeKind::Drill);
}

// A miss is asked again in its direction until it is answered right, and written as
// relearning; nothing is left for the retest after.
TEST_F(ReviewTest, BothDirectionsInTurnEachCardOnceAMissRelearnedAndNothingLeftToRetest) {
    // P: card 1 due from reference to verse, card 2 from verse to reference, card 3 not
    // due. Q: card 2 of P again, and a card due both ways.
    const std::string due4 = packCard("FOUR", "verse four");
    s.writeFile("P.PAK", packOf(3));
    s.writeFile("Q.PAK", cardOf(2) + due4);
    std::vector<Graded> grades = {{cardOf(1), 3, R, Grade::Correct},
                                  {cardOf(1), 1, V, Grade::Correct},
                                  {cardOf(2), 1, R, Grade::Correct},
                                  {cardOf(2), 1, V, Grade::Missed}};
    for (const Graded& g : bothWays(cardOf(3), 1, Grade::Correct)) grades.push_back(g);
    for (const Graded& g : bothWays(due4, 5, Grade::Missed)) grades.push_back(g);
    writeHistory(s, grades);
    start();
    std::multiset<std::string> forward;
    for (int i = 0; i < 3; ++i) forward.insert(answer("1", i < 2 ? "REF 1" : ""));
    // REF 1 missed, then asked again once FOUR was, the one other card.
    EXPECT_EQ(forward, (std::multiset<std::string>{"REF 1", "REF 1", "FOUR"}));
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    s.keys("x");
    EXPECT_EQ(s.text(1, 38, 9), "DUE TODAY");
    EXPECT_EQ(s.text(7, 36, 15), std::string(15, ' '));  // the verse is the question now
    std::set<std::string> backward;
    for (int i = 0; i < 2; ++i) backward.insert(answer("1"));
    EXPECT_EQ(backward, (std::set<std::string>{"REF 2", "FOUR"}));
    EXPECT_EQ(s.app.s.askedCount, 2);  // each direction keeps its own score
    s.keys("x");
    ASSERT_TRUE(onMainMenu()) << s.screenText();

    const std::vector<GradeEvent> written = writtenSince(s, grades.size());
    ASSERT_EQ(written.size(), 5u);
    const std::string p = fs::canonical(s.path("P.PAK")).string();
    const std::string q = fs::canonical(s.path("Q.PAK")).string();
    int relearned = 0;
    for (const GradeEvent& e : written) {
        const bool four = e.reference == "FOUR";
        EXPECT_EQ(e.pack, four ? q : p) << e.reference;  // a card in both packs: its first
        EXPECT_EQ(e.card, four ? 2 : e.reference == "REF 1" ? 1 : 2) << e.reference;
        if (e.kind == GradeKind::Relearn) {
            ++relearned;
            EXPECT_EQ(e.reference, "REF 1");
            EXPECT_EQ(e.grade, Grade::Correct);
        }
    }
    EXPECT_EQ(relearned, 1);

    // The miss was relearned: the retest finds nothing left.
    s.keys("2");
    EXPECT_TRUE(s.shown(12, 24, " NO VERSES/REFS TO BE RETESTED ON ")) << s.screenText();
}

TEST_F(ReviewTest, NothingDueSaysWhenTheNextReviewIsAndLeavesTheMenuWaiting) {
    s.writeFile("P.PAK", packOf(3));
    std::vector<Graded> grades;
    for (int c = 1; c <= 3; ++c)
        for (const Graded& g : bothWays(cardOf(c), c == 3 ? 0 : 1, Grade::Correct))
            grades.push_back(g);
    writeHistory(s, grades);
    const Micros before = s.clock.time;
    start();
    EXPECT_TRUE(onMainMenu()) << s.screenText();
    EXPECT_TRUE(showing("NOTHING IS DUE FOR REVIEW TODAY")) << s.screenText();
    EXPECT_TRUE(showing("NEXT REVIEW ON " + dayFromToday(1) + " FOR 2 CARDS")) << s.screenText();
    EXPECT_GE((s.clock.time - before).count(), 1500000);  // held as the other messages are
    s.keys("5");
    EXPECT_EQ(s.text(7, 30, 25), "VERSE KEEPER INSTRUCTIONS");
}

TEST_F(ReviewTest, MoreThanADrillHoldsTheMostOverdueFirst) {
    const std::string cards = packOf(130);
    s.writeFile("P.PAK", cards.substr(0, 70 * 441));
    s.writeFile("Q.PAK", cards.substr(70 * 441));
    std::vector<Graded> grades;
    for (int c = 1; c <= 130; ++c)  // card c overdue by c % 20 days
        for (const Graded& g : bothWays(cardOf(c), c % 20 + 1, Grade::Missed)) grades.push_back(g);
    writeHistory(s, grades);
    start();
    const SessionState& st = s.app.s;
    ASSERT_EQ(st.cardCount, 120);
    EXPECT_EQ(st.remainingCount[0], 120);
    std::set<std::string> left;
    for (int c = 1; c <= 130; ++c) left.insert("REF " + std::to_string(c));
    for (int slot = 1; slot <= 120; ++slot)
        left.erase(st.cardRef[slot].substr(0, st.cardRef[slot].find_last_not_of(' ') + 1));
    EXPECT_EQ(left, (std::set<std::string>{"REF 20", "REF 40", "REF 60", "REF 80", "REF 100",
                                           "REF 120", "REF 61", "REF 81", "REF 101", "REF 121"}));
    EXPECT_EQ(st.cardRef[1].substr(0, 5), "REF 1");  // in pack order
}

// A pack of more cards than a drill holds gives the review the cards a drill of it loads,
// its first 120, in either kind (a Unicode pack's read in several pieces): those after them
// are never read, and no review waits for them.
TEST_F(ReviewTest, APackOfMoreCardsThanADrillHoldsGivesItsFirst120) {
    for (const bool unicode : {false, true}) {
        Scenario run;
        std::string pack;
        std::vector<Graded> grades;
        for (int c = 1; c <= 130; ++c) {
            const std::string card = unicode ? unicodeRecord("\u0418\u043D " + std::to_string(c),
                                                             {"verse " + std::to_string(c)})
                                             : cardOf(c);
            pack += card;
            // The first 120 learned yesterday, the ten after them never graded.
            if (c <= 120)
                for (const Graded& g : bothWays(card, 1, Grade::Correct)) grades.push_back(g);
        }
        run.writeFile(unicode ? "BIG.PKU" : "BIG.PAK", pack);
        writeHistory(run, grades);
        review(run);
        const std::string screen = run.screenText();
        EXPECT_NE(screen.find("NOTHING IS DUE FOR REVIEW TODAY"), std::string::npos) << screen;
        EXPECT_NE(screen.find("NEXT REVIEW ON " + dayFromToday(1) + " FOR 120 CARDS"),
                  std::string::npos)
            << screen;
    }
}

// A partial last record is a card when more than half of it is there, its missing part
// read as spaces, as a drill reads it, and it is graded under that record's fingerprint; a
// shorter one is no card.
TEST_F(ReviewTest, APartialLastRecordIsReadAsADrillReadsIt) {
    const std::string partial = cardOf(3).substr(0, 300);
    s.writeFile("P.PAK", packOf(2) + partial);
    s.writeFile("Q.PAK", packCard("Q 1", "q") + packCard("Q 2", "q").substr(0, 220));
    start();
    ASSERT_EQ(s.app.s.cardCount, 4);
    std::set<std::string> asked;
    for (int i = 0; i < 4; ++i) asked.insert(answer("1"));
    EXPECT_EQ(asked, (std::set<std::string>{"REF 1", "REF 2", "REF 3", "Q 1"}));
    const std::vector<GradeEvent> written = writtenSince(s, 0);
    ASSERT_EQ(written.size(), 4u);
    for (const GradeEvent& e : written)
        if (e.reference == "REF 3") {
            EXPECT_EQ(e.card, 3);
            EXPECT_EQ(e.fingerprint, cardFingerprint(partial + std::string(141, ' ')));
        }
}

TEST_F(ReviewTest, NewCardsOnlyAreTakenInPackOrderOncePerDay) {
    s.writeFile("A.PAK", packOf(2));
    s.writeFile("B.PAK", packCard("B ONE", "b") + packCard("B TWO", "b") + packCard("B 3", "b"));
    start(3);
    std::set<std::string> asked;
    for (int i = 0; i < 3; ++i) asked.insert(answer("1"));
    EXPECT_EQ(asked, (std::set<std::string>{"REF 1", "REF 2", "B ONE"}));
    s.keys("x");
    // The first one missed, and answered right when it comes back.
    for (int i = 0; i < 4; ++i) answer(i == 0 ? "2" : "1");
    s.keys("x");
    ASSERT_TRUE(onMainMenu());
    const std::vector<GradeEvent> written = writtenSince(s, 0);
    ASSERT_EQ(written.size(), 7u);
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].direction, i < 3 ? R : V) << i;
        EXPECT_EQ(written[i].kind, i == 6 ? GradeKind::Relearn : GradeKind::Drill) << i;
    }

    // Started again the same day: the day's three new cards are begun.
    Scenario again;
    for (const char* name : {"A.PAK", "B.PAK"}) again.writeFile(name, s.readFile(name));
    fs::create_directories(again.historyPath.parent_path());
    fs::copy_file(s.historyPath, again.historyPath);
    again.app.review = review::DailyReviewRequest{3, again.historyPath.string(), {}};
    again.start();
    again.settle();
    again.keys("x");
    // Tomorrow: the card missed from verse to reference and the two new ones left.
    EXPECT_NE(again.screenText().find("NEXT REVIEW ON " + dayFromToday(1) + " FOR 3 CARDS"),
              std::string::npos)
        << again.screenText();
}

// A Unicode pack's cards are shown as their characters, a wide one in two cells, as a
// drill of the pack shows them.
TEST_F(ReviewTest, AUnicodePacksCardsAreReviewedAsTheirCharacters) {
    s.writeFile("MEMORY.PKU", unicodeRecord("요한 3:16", {"하나님이 세상을 이처럼 사랑하사"}));
    start();
    EXPECT_EQ(s.text(1, 38, 9), "DUE TODAY");
    EXPECT_EQ(answer("1"), "요한 3:16");
    EXPECT_EQ(s.text(7, 36, 15), "요한 3:16" + std::string(6, ' '));
    EXPECT_EQ(verse, "하나님이 세상을 이처럼 사랑하사" + std::string(39, ' '));
    s.keys("x");
    EXPECT_EQ(s.text(8, 6, 70), "하나님이 세상을 이처럼 사랑하사" + std::string(39, ' '))
        << s.screenText();
    EXPECT_EQ(answer("1"), "요한 3:16");
    s.keys("x");
    EXPECT_TRUE(onMainMenu()) << s.screenText();
}

// Classic and Unicode cards in one review: the classic card's code page 437 shown as its
// characters, and every grade, of the drill and of the retest, under the fingerprint and
// reference a drill of the card's own pack gives, so that the drills' grades count for the
// review and the review's for the next.
TEST_F(ReviewTest, ClassicAndUnicodeCardsTogetherAreGradedEachAsItsOwnPack) {
    const std::string classic = packCard("CAF\x90 1:1", "caf\x82 au lait");  // CAFÉ, café
    const std::string russian = unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир"});
    const std::string korean = unicodeRecord("요한 3:16", {"하나님이 세상을 이처럼 사랑하사"});
    s.writeFile("A.PAK", classic);
    s.writeFile("RU.PKU", russian + korean);
    // Drills elsewhere: the Russian card due today, the Korean one not; the classic one new.
    std::vector<Graded> grades = bothWays(russian, 3, Grade::Correct);
    for (const Graded& g : bothWays(korean, 1, Grade::Correct)) grades.push_back(g);
    writeHistory(s, grades);
    start();
    EXPECT_EQ(s.app.s.packKind, PackKind::Unicode);
    std::set<std::string> forward;
    for (int i = 0; i < 2; ++i) {
        const std::string reference = answer("1", "CAFÉ 1:1");
        forward.insert(reference);
        EXPECT_EQ(verse, reference == "CAFÉ 1:1"
                             ? "café au lait" + std::string(58, ' ')
                             : "Ибо так возлюбил Бог мир" + std::string(46, ' '));
    }
    EXPECT_EQ(forward, (std::set<std::string>{"CAFÉ 1:1", "Ин 3:16"}));
    EXPECT_EQ(answer("1"), "CAFÉ 1:1");  // the miss asked again
    EXPECT_EQ(verse, "café au lait" + std::string(58, ' '));
    s.keys("x");
    std::set<std::string> backward;
    for (int i = 0; i < 2; ++i) backward.insert(answer("1"));
    EXPECT_EQ(backward, forward);
    s.keys("x");
    ASSERT_TRUE(onMainMenu()) << s.screenText();

    const std::vector<GradeEvent> written = writtenSince(s, grades.size());
    ASSERT_EQ(written.size(), 5u);
    const std::string a = fs::canonical(s.path("A.PAK")).string();
    const std::string ru = fs::canonical(s.path("RU.PKU")).string();
    for (const GradeEvent& e : written) {
        const bool isClassic = e.reference == "CAFÉ 1:1";
        EXPECT_TRUE(isClassic || e.reference == "Ин 3:16") << e.reference;
        EXPECT_EQ(e.fingerprint, cardFingerprint(isClassic ? classic : russian)) << e.reference;
        EXPECT_EQ(e.pack, isClassic ? a : ru);
        EXPECT_EQ(e.card, 1);
    }
    EXPECT_EQ(written[2].kind, GradeKind::Relearn);

    // The same packs under another folder, the same day: every card counts as graded by its
    // fingerprint alone, none is new.
    Scenario again;
    for (const char* name : {"A.PAK", "RU.PKU"}) again.writeFile(name, s.readFile(name));
    fs::create_directories(again.historyPath.parent_path());
    fs::copy_file(s.historyPath, again.historyPath);
    again.app.review = review::DailyReviewRequest{10, again.historyPath.string(), {}};
    again.start();
    again.settle();
    again.keys("x");
    EXPECT_NE(again.screenText().find("NOTHING IS DUE FOR REVIEW TODAY"), std::string::npos)
        << again.screenText();
}

// Packs named in their own scripts are reviewed like any other, and their grades name the
// files as they are named, so that a card keeps its progress after a correction.
TEST_F(ReviewTest, PacksNamedInTheirOwnScriptsAreReviewedUnderTheirRealNames) {
    const std::string russian = unicodeRecord("\u0418\u043D 3:16", {"\u0418\u0431\u043E"});
    const std::string spanish = packCard("EXODO 20:3", "No tendr\xA0s dioses ajenos");
    s.writeFile("\u0418\u041E\u0410\u041D\u041D.PKU", russian);
    s.writeFile("\u00C9XODO.PAK", spanish);
    start();
    std::set<std::string> asked;
    for (int i = 0; i < 2; ++i) asked.insert(answer("1"));
    EXPECT_EQ(asked, (std::set<std::string>{"\u0418\u043D 3:16", "EXODO 20:3"}));
    const std::vector<GradeEvent> written = writtenSince(s, 0);
    ASSERT_EQ(written.size(), 2u);
    std::set<std::string> packs;
    for (const GradeEvent& e : written) packs.insert(e.pack);
    EXPECT_EQ(packs, (std::set<std::string>{
                         fs::canonical(s.path("\u0418\u041E\u0410\u041D\u041D.PKU")).string(),
                         fs::canonical(s.path("\u00C9XODO.PAK")).string()}));
}

// A pack that cannot be read is named before the review goes on with the others.
TEST_F(ReviewTest, APackThatCannotBeReadIsNamedAndTheReviewGoesOn) {
    s.writeFile("P.PAK", packOf(1));
    s.writeFile("LOCKED.PAK", packOf(2));
    ::chmod(s.path("LOCKED.PAK").c_str(), 0);
    OrdinaryUser user(s.path(""));
    start();
    // Held over the main menu as the review's other notices are.
    EXPECT_TRUE(s.shown(12, 27, "A MEMORY PAK CANNOT BE READ"));
    EXPECT_TRUE(s.shown(13, 26, "LOCKED.PAK: Permission denied"));
    EXPECT_EQ(answer("1"), "REF 1");
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
}

TEST_F(ReviewTest, NoPacksOrAHistoryThatCannotBeReadSayWhy) {
    start();
    EXPECT_TRUE(onMainMenu());
    EXPECT_TRUE(showing("NO MEMORY PAKs TO REVIEW IN THIS DIRECTORY")) << s.screenText();

    Scenario unreadable;
    unreadable.writeFile("P.PAK", packOf(2));
    fs::create_directories(unreadable.historyPath);  // a folder where the file should be
    unreadable.app.review = review::DailyReviewRequest{10, unreadable.historyPath.string(), {}};
    unreadable.start();
    unreadable.settle();
    unreadable.keys("x");
    const std::string screen = unreadable.screenText();
    EXPECT_NE(screen.find("THE GRADE HISTORY CANNOT BE READ"), std::string::npos) << screen;
    EXPECT_NE(screen.find("/state/versekit/history.tsv"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Is a directory"), std::string::npos) << screen;
    unreadable.keys("6");
    EXPECT_TRUE(unreadable.ended());
}

}  // namespace
}  // namespace vk::test
