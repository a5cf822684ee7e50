// Today's review (versekit --review) on the in-memory console: the cards due in each
// direction of every pack in the folder, drilled as one pack, and the grades it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "formats/grade_history.h"
#include "ordinary_user.h"
#include "records/unicode_record.h"
#include "review/fsrs_parameters.h"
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

// versekit --review started, past its title: of the packs and in the directions asked.
void review(Scenario& run, std::size_t newCards = 10, std::vector<std::string> packs = {},
            review::Directions directions = review::Directions::Both) {
    run.app.review = review::DailyReviewRequest{
        newCards, run.historyPath.string(), {}, std::move(packs), directions};
    run.start();
    run.settle();
    run.keys("x");
}

// The references of the review's cards, as its plan loaded them.
std::set<std::string> loadedReferences(const Scenario& run) {
    std::set<std::string> references;
    const SessionState& st = run.app.s;
    for (int slot = 1; slot <= st.cardCount; ++slot)
        references.insert(st.cardRef[slot].substr(0, st.cardRef[slot].find_last_not_of(' ') + 1));
    return references;
}

std::string samplePack(const std::string& name) {
    std::ifstream in(fs::path(SAMPLES_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ReviewTest : public ::testing::Test {
  protected:
    void start(std::size_t newCards = 10, std::vector<std::string> packs = {},
               review::Directions directions = review::Directions::Both) {
        review(s, newCards, std::move(packs), directions);
    }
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

// New cards are asked from reference to verse on their first day; from verse to reference
// they start the next day.
TEST_F(ReviewTest, NewCardsOnlyAreTakenInPackOrderOncePerDay) {
    s.writeFile("A.PAK", packOf(2));
    s.writeFile("B.PAK", packCard("B ONE", "b") + packCard("B TWO", "b") + packCard("B 3", "b"));
    start(3);
    std::set<std::string> asked;
    for (int i = 0; i < 3; ++i) asked.insert(answer(i == 0 ? "2" : "1"));
    EXPECT_EQ(asked, (std::set<std::string>{"REF 1", "REF 2", "B ONE"}));
    // The one missed comes back once the others were asked, and is answered right.
    answer("1");
    s.keys("x");
    ASSERT_TRUE(onMainMenu()) << s.screenText();
    const std::vector<GradeEvent> written = writtenSince(s, 0);
    ASSERT_EQ(written.size(), 4u);
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].direction, R) << i;
        EXPECT_EQ(written[i].kind, i == 3 ? GradeKind::Relearn : GradeKind::Drill) << i;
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
    // Tomorrow: the day's three cards from verse to reference (the one missed both ways) and
    // the two new ones left.
    EXPECT_NE(again.screenText().find("NEXT REVIEW ON " + dayFromToday(1) + " FOR 5 CARDS"),
              std::string::npos)
        << again.screenText();
}

// A Unicode pack's cards are shown as their characters, a wide one in two cells, as a
// drill of the pack shows them.
TEST_F(ReviewTest, AUnicodePacksCardsAreReviewedAsTheirCharacters) {
    const std::string korean = unicodeRecord("요한 3:16", {"하나님이 세상을 이처럼 사랑하사"});
    s.writeFile("MEMORY.PKU", korean);
    writeHistory(s, bothWays(korean, 3, Grade::Correct));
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
    // Drills elsewhere: the Russian and the classic card due today, the Korean one not.
    std::vector<Graded> grades = bothWays(russian, 3, Grade::Correct);
    for (const Graded& g : bothWays(korean, 1, Grade::Correct)) grades.push_back(g);
    for (const Graded& g : bothWays(classic, 2, Grade::Missed)) grades.push_back(g);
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

// The packs named and those a pattern matches are reviewed, each once, and no other; a name
// that matches no pack is named before the review goes on.
TEST_F(ReviewTest, OnlyTheNamedPacksAndThoseAPatternMatches) {
    s.writeFile("MARCH.PAK", packCard("MARCH 1", "m"));
    s.writeFile("PSALMS.PKU", unicodeRecord("PS 1", {"p"}));
    s.writeFile("PSALMS2.PKU", unicodeRecord("PS 2", {"p"}));
    s.writeFile("PSALMS.PAK", packCard("PS CLASSIC", "p"));
    s.writeFile("OTHER.PAK", packCard("OTHER 1", "o"));
    start(10, {"MARCH.PAK", "PS*.PKU", "PSALMS.PKU", "MRACH.PAK"});
    EXPECT_TRUE(s.shown(12, 18, "A NAME MATCHES NO MEMORY PAK IN THIS DIRECTORY"))
        << s.screenText();
    EXPECT_TRUE(s.shown(13, 35, "'MRACH.PAK'"));
    EXPECT_EQ(loadedReferences(s), (std::set<std::string>{"MARCH 1", "PS 1", "PS 2"}));
    std::set<std::string> asked;
    for (int i = 0; i < 3; ++i) asked.insert(answer("1"));
    EXPECT_EQ(asked, loadedReferences(s));
    s.keys("x");
    EXPECT_TRUE(onMainMenu()) << s.screenText();

    // Nothing matched: said over the main menu, with the folder looked in.
    Scenario none;
    none.writeFile("MARCH.PAK", packCard("MARCH 1", "m"));
    review(none, 10, {"APRIL.PAK", "Q*.PAK"});
    const std::string screen = none.screenText();
    EXPECT_NE(screen.find("2 NAMES MATCH NO MEMORY PAK IN THIS DIRECTORY"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("'APRIL.PAK'"), std::string::npos) << screen;
    EXPECT_NE(screen.find("'Q*.PAK'"), std::string::npos) << screen;
    EXPECT_EQ(none.text(4, 33, 17), "M A I N   M E N U");
    EXPECT_EQ(none.app.s.cardCount, 0);
}

// --direction: the cards due in the direction asked, in it alone; the end of that drill
// leads to the main menu.
TEST_F(ReviewTest, OnlyTheDirectionAsked) {
    for (const auto directions :
         {review::Directions::ReferenceToVerse, review::Directions::VerseToReference}) {
        Scenario run;
        run.writeFile("P.PAK", packOf(3));
        std::vector<Graded> grades;
        for (int c : {1, 2}) {
            for (const Graded& g : bothWays(cardOf(c), 3, Grade::Correct)) grades.push_back(g);
        }
        writeHistory(run, grades);
        review(run, 10, {}, directions);
        const bool forward = directions == review::Directions::ReferenceToVerse;
        // The two due cards, and the new one in the direction asked.
        EXPECT_EQ(run.app.s.remainingCount[forward ? 0 : 1], 3);
        EXPECT_EQ(run.app.s.remainingCount[forward ? 1 : 0], 0);
        for (int i = 0; i < 3; ++i) {
            if (run.text(7, 6, 5) == " NEW ") run.keys(" ");  // the new card seen first
            EXPECT_EQ(run.text(19, 15, 40), "        SAY VERSE AND REFERENCE OUTLOUD,");
            // The question is the reference, or the verse.
            EXPECT_EQ(run.text(7, 36, 3) == "REF", forward) << run.screenText();
            run.keys(" ");
            run.keys("1");
        }
        EXPECT_EQ(run.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
        run.keys("x");
        EXPECT_EQ(run.text(4, 33, 17), "M A I N   M E N U") << run.screenText();
        const std::vector<GradeEvent> written = writtenSince(run, grades.size());
        ASSERT_EQ(written.size(), 3u);
        for (const GradeEvent& e : written) EXPECT_EQ(e.direction, forward ? R : V);
    }
}

// The samples copied in as the README says: the tutorial's instruction pages are no cards to
// learn, whether the whole folder is reviewed or *.PAK names it beside the practice pack;
// named alone, it is reviewed as any pack. A card of the user's own in the tutorial's pack is
// reviewed.
TEST_F(ReviewTest, TheTutorialsInstructionCardsAreLeftOut) {
    const std::string tutorial = samplePack("TUTORIAL.PAK");
    const std::string practice = samplePack("PRACTICE.PAK");
    ASSERT_EQ(tutorial.size(), 5 * kPackRecordLength);
    const std::set<std::string> instructions = {"WELCOME 1", "DIRECTIONS 2", "RETEST 3", "EDITOR 4",
                                                "PRINTING 5"};
    const struct {
        std::vector<std::string> packs;
        bool reviewed;
    } cases[] = {
        {{}, false},
        {{"*.PAK"}, false},
        {{"PRACTICE.PAK", "TUTORIAL.PAK"}, false},
        {{"TUTORIAL.PAK"}, true},
        {{"TUT*"}, true},
    };
    for (const auto& c : cases) {
        Scenario run;
        run.writeFile("TUTORIAL.PAK", tutorial);
        run.writeFile("PRACTICE.PAK", practice);
        review(run, 120, c.packs);
        const std::set<std::string> loaded = loadedReferences(run);
        for (const std::string& reference : instructions)
            EXPECT_EQ(loaded.count(reference), c.reviewed ? 1u : 0u)
                << reference << " of " << (c.packs.empty() ? "the folder" : c.packs[0]);
        EXPECT_EQ(loaded.size(), c.reviewed ? 5u : practice.size() / kPackRecordLength)
            << run.screenText();
    }
    // A copy of the tutorial (as versekit-pack due writes it) is left out too, and a card the
    // user added to the tutorial's pack is the user's.
    Scenario run;
    run.writeFile("TUTORIAL.PAK", tutorial + packCard("JOHN 3:16", "For God so loved"));
    std::vector<std::string> lines;
    for (int k = 0; k < kVerseLines; ++k) {
        std::string line = tutorial.substr(16 + static_cast<std::size_t>(k) * 71, 70);
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    run.writeFile("DUE.PKU", unicodeRecord("WELCOME 1", lines));
    run.writeFile("PRACTICE.PAK", practice);
    review(run, 120);
    const std::set<std::string> loaded = loadedReferences(run);
    EXPECT_EQ(loaded.count("JOHN 3:16"), 1u);
    for (const std::string& reference : instructions) EXPECT_EQ(loaded.count(reference), 0u);
}

// Each card shows the pack it came from at the left of the status bar, in the pack name's own
// characters and cut to 36 columns: two packs' cards of one reference in different words are
// told apart. The score has no place there in the review.
TEST_F(ReviewTest, EachCardShowsItsPack) {
    const std::string longName = "ПСАЛТИРЬ СИНОДАЛЬНЫЙ ПЕРЕВОД 1876 ГОДА.PKU";  // 42 columns
    s.writeFile("KJV.PAK", packCard("PSALM 119:105", "Thy word is a lamp unto my feet"));
    s.writeFile(longName, unicodeRecord("PSALM 119:105", {"Your word is a lamp to my feet"}));
    s.writeFile("LSG\xE9.PAK", packCard("PSALM 119:105", "Ta parole est une lampe"));  // Latin-1
    start();
    // Each pack as the listing shows its name, by the first words of its verse.
    const std::map<std::string, std::string> packs = {
        {"KJV.PAK" + std::string(29, ' '), "Thy word i"},
        {"ПСАЛТИРЬ СИНОДАЛЬНЫЙ ПЕРЕВОД 1876 ГО", "Your word "},
        {"LSG\uFFFD.PAK" + std::string(28, ' '), "Ta parole "}};
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        const std::string pack = s.text(2, 1, 36);
        ASSERT_TRUE(packs.count(pack)) << pack;
        EXPECT_EQ(s.text(7, 6, 5), " NEW ");  // each card new, seen before it is asked
        EXPECT_EQ(s.text(2, 1, 36), pack);
        s.keys(" ");
        EXPECT_EQ(s.attribute(2, 1), 0x71);  // blue on light grey, as the counts are
        s.keys(" ");
        EXPECT_EQ(s.text(2, 1, 36), pack) << s.screenText();  // the answer shown
        EXPECT_EQ(s.text(8, 6, 10), packs.at(pack));
        seen.insert(pack);
        s.keys("1");
        EXPECT_EQ(s.app.s.askedCount, i + 1);
    }
    EXPECT_EQ(seen.size(), 3u);
    // The last card's pack stays by the end box, no score over it.
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    EXPECT_TRUE(seen.count(s.text(2, 1, 36))) << s.row(2);
    EXPECT_EQ(s.row(2).find("SCORE"), std::string::npos) << s.row(2);
    s.keys("x");
    // A drill of a pack afterwards keeps its classic status bar: the score at the left.
    s.keys("1");
    s.keys("KJV.PAK\r");
    s.keys("1");
    s.keys(" ");
    s.keys("1");
    EXPECT_EQ(s.text(2, 1, 12), " # ASKED = 1") << s.screenText();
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

// The schedule asked for: FSRS with the user's fitted parameters, read from beside the history,
// or the boxes. A card answered right yesterday is due today under parameters that give a first
// Good 0.5 days of stability, not under the defaults' 2.3, nor in box 2.
TEST_F(ReviewTest, TheFittedParametersOrTheBoxesScheduleTheReview) {
    s.writeFile("P.PAK", packOf(2));
    writeHistory(s, {{cardOf(1), 1, R, Grade::Correct}, {cardOf(2), 3, R, Grade::Correct}});
    const fs::path parameters = s.historyPath.parent_path() / "fsrs-parameters.tsv";
    review::fsrs::FittedParameters fitted;
    fitted.w[2] = 0.5;
    std::ofstream(parameters) << review::fsrs::parameterFileText(fitted);
    const struct {
        review::ScheduleKind schedule;
        std::string parametersPath;
        std::set<std::string> due;
    } cases[] = {
        {review::ScheduleKind::Fsrs, parameters.string(), {"REF 1", "REF 2"}},
        {review::ScheduleKind::Fsrs, "", {"REF 2"}},
        {review::ScheduleKind::Leitner, parameters.string(), {"REF 2"}},
    };
    for (const auto& c : cases) {
        Scenario run;
        run.writeFile("P.PAK", packOf(2));
        fs::create_directories(run.historyPath.parent_path());
        fs::copy_file(s.historyPath, run.historyPath);
        run.app.review =
            review::DailyReviewRequest{.newCards = 0,
                                       .historyPath = run.historyPath.string(),
                                       .directions = review::Directions::ReferenceToVerse,
                                       .schedule = c.schedule,
                                       .parametersPath = c.parametersPath};
        run.start();
        run.settle();
        run.keys("x");
        EXPECT_EQ(loadedReferences(run), c.due) << c.parametersPath;
    }
}

// Whether a recent frame showed `text` anywhere: a notice held by a pause.
bool shownAnywhere(const Scenario& s, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        for (int column = 1; column + static_cast<int>(text.size()) <= 81; ++column)
            if (s.shown(r, column, text)) return true;
    return false;
}

// A parameter file that cannot be read is named, and the review goes on with the defaults.
TEST_F(ReviewTest, AParameterFileThatCannotBeReadIsNamedAndTheDefaultsServe) {
    s.writeFile("P.PAK", packOf(2));
    writeHistory(s, {{cardOf(1), 1, R, Grade::Correct}, {cardOf(2), 3, R, Grade::Correct}});
    const fs::path parameters = s.historyPath.parent_path() / "fsrs-parameters.tsv";
    std::ofstream(parameters) << "w\t0.5\n";
    s.app.review = review::DailyReviewRequest{.newCards = 0,
                                              .historyPath = s.historyPath.string(),
                                              .directions = review::Directions::ReferenceToVerse,
                                              .parametersPath = parameters.string()};
    s.start();
    s.settle();
    s.keys("x");
    EXPECT_TRUE(shownAnywhere(s, "THE FSRS PARAMETERS CANNOT BE READ: THE DEFAULTS SERVE"));
    EXPECT_TRUE(shownAnywhere(s, "fsrs-parameters.tsv:1: w holds 1 numbers, not 21"));
    EXPECT_EQ(loadedReferences(s), (std::set<std::string>{"REF 2"}));
    EXPECT_EQ(answer("1"), "REF 2");

    // Nothing due: said beside why nothing is.
    Scenario none;
    none.writeFile("P.PAK", packOf(1));
    fs::create_directories(none.historyPath.parent_path());
    fs::copy_file(s.historyPath, none.historyPath);
    std::ofstream(none.historyPath.parent_path() / "fsrs-parameters.tsv") << "damaged\n";
    none.app.review = review::DailyReviewRequest{
        .newCards = 0,
        .historyPath = none.historyPath.string(),
        .directions = review::Directions::ReferenceToVerse,
        .parametersPath = (none.historyPath.parent_path() / "fsrs-parameters.tsv").string()};
    none.start();
    none.settle();
    none.keys("x");
    const std::string screen = none.screenText();
    EXPECT_NE(screen.find("NOTHING IS DUE FOR REVIEW TODAY"), std::string::npos) << screen;
    EXPECT_NE(screen.find("THE FSRS PARAMETERS CANNOT BE READ"), std::string::npos) << screen;
    EXPECT_NE(screen.find("no tab after 'damaged'"), std::string::npos) << screen;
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
