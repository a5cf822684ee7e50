// Today's review from a history's text: grade sequences with their dates, new cards a day,
// corrected cards, and the reader's handling of the file's lines, read whole or in pieces,
// in time order or not, from a text, a file or a pipe.
#include "review/history_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <thread>

#include "review/daily_review.h"

namespace vk::review {
namespace {

constexpr Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;
constexpr GradeKind D = GradeKind::Drill, T = GradeKind::Retest, L = GradeKind::Relearn,
                    U = GradeKind::Undo;
constexpr Grade C = Grade::Correct, M = Grade::Missed;

// Rounds down, where plain division rounds towards zero: second -1 gives 0 - 1 = day -1, and
// -86400 gives -1 with nothing taken off. Given to the reader as its day function, it keeps the
// results independent of the machine's time zone.
std::int64_t utcDay(std::time_t time) {
    return time / 86400 - (time % 86400 < 0);
}

// A card of the packs: its fingerprint stands for its record.
struct Card {
    std::uint64_t fingerprint;
    const char* reference;
    // The pack and the number together are the card's place, by which a corrected card is found
    // when its fingerprint is new.
    const char* pack;
    std::int64_t number;
};

struct Line {
    const char* date;
    Card card;
    Direction direction;
    GradeKind kind;
    Grade grade;
    const char* at = "12:00:00";
};

std::string lineOf(const Line& l) {
    GradeEvent e;
    e.time = *parseUtcTimestamp(std::string(l.date) + "T" + l.at + "Z");
    e.pack = l.card.pack;
    e.card = l.card.number;
    e.fingerprint = l.card.fingerprint;
    e.reference = l.card.reference;
    e.direction = l.direction;
    e.kind = l.kind;
    e.grade = l.grade;
    return historyLine(e);
}

// Keeps the order given and doesn't sort by date; the case about time order depends on that.
std::string historyOf(const std::vector<Line>& lines) {
    std::string text = std::string(kHistoryHeader) + "\n";
    for (const Line& l : lines) text += lineOf(l);
    return text;
}

// Each card in order: the directions it is asked in today (R, V), n when new; - when it
// is not in the review.
std::string planned(const std::vector<Line>& lines, const std::vector<Card>& cards,
                    const char* today, std::size_t newPerDay) {
    const std::int64_t day = *parseDay(today);
    const ReviewHistory history = ReviewHistory::read(historyOf(lines), day, utcDay);
    std::vector<CardHistory> histories;
    for (const Card& c : cards)
        histories.push_back(history.of(c.fingerprint, c.pack, c.number, c.reference).history);
    const DailyReview review =
        planDailyReview(histories, day, newPerDay, 120, Directions::Both, leitnerSchedule());
    std::string out;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!out.empty()) out += ' ';
        const auto at = std::find_if(review.cards.begin(), review.cards.end(),
                                     [i](const PlannedCard& p) { return p.card == i; });
        if (at == review.cards.end()) {
            out += '-';
            continue;
        }
        if (at->due[0]) out += 'R';
        if (at->due[1]) out += 'V';
        if (at->isNew) out += 'n';
    }
    return out;
}

const Card kJohn{1, "JOHN 3:16", "/p/A.PAK", 1};
// The three variants share fingerprint 2, as a changed record would have a new one, and differ
// from kJohn in nothing else, in the reference, or in the number. No history holds two of them.
const Card kJohnCorrected{2, "JOHN 3:16", "/p/A.PAK", 1};
const Card kJohnRenamed{2, "JOHN 3:17", "/p/A.PAK", 1};
const Card kJohnMoved{2, "JOHN 3:16", "/p/A.PAK", 2};
// Stands at number 2, the place that one case below asks for under John's reference.
const Card kRomans{3, "ROMANS 6:23", "/p/A.PAK", 2};
// In a pack of their own, so that no place is shared with the cards above.
const Card kNew[] = {{11, "NEW 1", "/p/B.PAK", 1},
                     {12, "NEW 2", "/p/B.PAK", 2},
                     {13, "NEW 3", "/p/B.PAK", 3},
                     {14, "NEW 4", "/p/B.PAK", 4}};

// Both directions graded alike on a day.
std::vector<Line> both(const char* date, Card card, Grade grade, GradeKind kind = D) {
    return {{date, card, R, kind, grade}, {date, card, V, kind, grade}};
}
std::vector<Line> joined(std::initializer_list<std::vector<Line>> parts) {
    std::vector<Line> all;
    // Appends part after part, so a later part may hold an earlier date.
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(DailyReviewTest, GradeSequencesWithTheirDates) {
    const std::vector<Card> john = {kJohn};
    const std::vector<Card> fresh(std::begin(kNew), std::end(kNew));
    const struct {
        const char* what;
        std::vector<Line> history;
        std::vector<Card> cards;
        const char* today;
        std::size_t newPerDay;
        const char* expected;
    } cases[] = {
        {"due on its day", both("2026-12-19", kJohn, C), john, "2026-12-21", 10, "RV"},
        {"not yet", both("2026-12-20", kJohn, C), john, "2026-12-21", 10, "-"},
        {"an early correct is practice",
         joined({both("2026-12-19", kJohn, C), both("2026-12-20", kJohn, C)}), john, "2026-12-21",
         10, "RV"},
        {"a whole pack drilled every day moves up once a due day",
         joined({both("2026-12-15", kJohn, C), both("2026-12-16", kJohn, C),
                 both("2026-12-17", kJohn, C), both("2026-12-18", kJohn, C),
                 both("2026-12-19", kJohn, C), both("2026-12-20", kJohn, C)}),
         john, "2026-12-21", 10, "RV"},  // box 3 from 12-17
        {"a miss before the due day",
         joined({both("2026-12-17", kJohn, C),
                 both("2026-12-19", kJohn, C),
                 {{"2026-12-20", kJohn, V, D, M}}}),
         john, "2026-12-21", 10, "V"},
        {"due one way only",
         joined({both("2026-12-17", kJohn, C), {{"2026-12-19", kJohn, R, D, C}}}), john,
         "2026-12-21", 10, "V"},
        {"a retest's correct keeps the box from its day",
         joined({both("2026-12-18", kJohn, C), both("2026-12-20", kJohn, C, T)}), john,
         "2026-12-21", 10, "-"},
        {"never drilled that way", {{"2026-12-20", kJohn, R, D, C}}, john, "2026-12-21", 10, "V"},
        {"grades after the day are not yet given",
         joined({both("2026-12-18", kJohn, C), both("2026-12-21", kJohn, M),
                 both("2026-12-22", kJohn, C)}),
         john, "2026-12-20", 10, "RV"},
        {"in time order, whatever the file's",
         joined({both("2026-12-20", kJohn, C), both("2026-12-19", kJohn, M)}), john, "2026-12-21",
         10, "-"},
        // A new card is asked one way on its first day, the other way from the next.
        {"new cards, two a day", {}, fresh, "2026-12-21", 2, "Rn Rn - -"},
        {"started again that day",
         joined({both("2026-12-21", kNew[0], C), both("2026-12-21", kNew[1], M)}), fresh,
         "2026-12-21", 2, "- - - -"},
        {"the next day", joined({both("2026-12-21", kNew[0], C), both("2026-12-21", kNew[1], M)}),
         fresh, "2026-12-22", 2, "- RV Rn Rn"},
        {"one begun that day leaves one", both("2026-12-21", kNew[2], C), fresh, "2026-12-21", 2,
         "Rn - - -"},
        {"begun one way today, the other way waits",
         {{"2026-12-21", kJohn, R, D, C}},
         john,
         "2026-12-21",
         10,
         "-"},
        {"until the next day", {{"2026-12-21", kJohn, R, D, M}}, john, "2026-12-22", 10, "RV"},
        {"no new cards", {}, fresh, "2026-12-21", 0, "- - - -"},
        {"a correction keeps its grades",
         both("2026-12-14", kJohn, C),
         {kJohnCorrected},
         "2026-12-15",
         10,
         "-"},
        {"and goes on from them",
         joined({both("2026-12-10", kJohn, C), both("2026-12-12", kJohn, C),
                 both("2026-12-16", kJohnCorrected, C)}),
         {kJohnCorrected},
         "2026-12-21",
         10,
         "-"},  // box 4 from 12-16
        {"a changed reference starts afresh",
         both("2026-12-14", kJohn, C),
         {kJohnRenamed},
         "2026-12-15",
         10,
         "Rn"},
        {"so does a card moved to another number",
         both("2026-12-14", kJohn, C),
         {kJohnMoved},
         "2026-12-15",
         10,
         "Rn"},
        {"only the last card graded there is taken over",
         joined({both("2026-12-14", kJohn, C), both("2026-12-20", kRomans, C)}),
         {Card{2, "JOHN 3:16", "/p/A.PAK", 2}},
         "2026-12-21",
         10,
         "Rn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planned(c.history, c.cards, c.today, c.newPerDay), c.expected) << c.what;
}

TEST(DailyReviewTest, AtMostTheCapacityTheMostOverdueFirst) {
    std::vector<CardHistory> cards(130);
    for (std::size_t i = 0; i < cards.size(); ++i)  // card i due since day 100 - i
        cards[i].grade(R, D, M, 99 - static_cast<std::int64_t>(i % 20));
    const DailyReview review =
        planDailyReview(cards, 100, 10, 120, Directions::Both, leitnerSchedule());
    EXPECT_EQ(review.dueCards, 130u);
    ASSERT_EQ(review.cards.size(), 120u);
    // Left out: the ten least overdue, the later ones of those due equally long.
    std::set<std::size_t> left;
    for (std::size_t i = 0; i < cards.size(); ++i) left.insert(i);
    for (const PlannedCard& p : review.cards) left.erase(p.card);
    EXPECT_EQ(left, (std::set<std::size_t>{0, 20, 40, 60, 80, 100, 120, 81, 101, 121}));
    EXPECT_TRUE(std::is_sorted(review.cards.begin(), review.cards.end(),
                               [](auto& a, auto& b) { return a.card < b.card; }));
    EXPECT_EQ(review.dueCount[0], 120u);
    EXPECT_EQ(review.dueCount[1], 120u);  // never drilled that way
}

TEST(DailyReviewTest, NothingDueTellsTheNextReview) {
    std::vector<CardHistory> cards(4);
    cards[0].grade(R, D, C, 99);  // box 2 both ways: due on 101
    cards[0].grade(V, D, C, 99);
    for (std::int64_t day : {97, 99}) {  // box 3 both ways from 99: due on 103
        cards[1].grade(R, D, C, day);
        cards[1].grade(V, D, C, day);
    }
    DailyReview review =
        planDailyReview({cards[0], cards[1]}, 100, 10, 120, Directions::Both, leitnerSchedule());
    EXPECT_TRUE(review.cards.empty());
    EXPECT_EQ(review.nextDay, 101);
    EXPECT_EQ(review.nextCards, 1u);
    review = planDailyReview(cards, 100, 1, 120, Directions::Both,
                             leitnerSchedule());  // two new cards, one a day
    EXPECT_EQ(review.cards.size(), 1u);
    cards[2].grade(R, D, C, 100);  // begun today
    cards[2].grade(V, D, C, 100);
    review = planDailyReview(cards, 100, 1, 120, Directions::Both, leitnerSchedule());
    EXPECT_TRUE(review.cards.empty());
    EXPECT_EQ(review.nextDay, 101);
    EXPECT_EQ(review.nextCards, 2u);  // one due, one new
    review = planDailyReview(cards, 100, 0, 120, Directions::Both, leitnerSchedule());
    EXPECT_EQ(review.nextCards, 1u);
    EXPECT_FALSE(
        planDailyReview({CardHistory{}}, 100, 0, 120, Directions::Both, leitnerSchedule()).nextDay);
}

TEST(ReviewHistoryTest, LinesTheHeaderAndDamage) {
    const std::string good = lineOf({"2026-12-20", kJohn, R, D, C});
    // Six lines: the header, a good one, an empty one, a torn one, a good one ending in CR LF, and
    // a piece of 30 characters without a line end. The empty line comes from the line end that
    // lineOf already adds.
    const std::string text = std::string(kHistoryHeader) + "\r\n" + good + "\n" + "torn line\n" +
                             good.substr(0, good.size() - 1) + "\r\n" + good.substr(0, 30);
    // Day 30000 lies after all the grades, so none is left out for being in the future.
    const ReviewHistory history = ReviewHistory::read(text, 30000, utcDay);
    EXPECT_EQ(history.damagedLines(), (std::vector<std::size_t>{4, 6}));
    ASSERT_EQ(history.grades().size(), 2u);
    EXPECT_EQ(history.grades()[0].day, *parseDay("2026-12-20"));
    // The fingerprint alone finds the card, though the place and the reference don't match.
    const auto found = history.of(kJohn.fingerprint, "/elsewhere", 9, "");
    // The same grade stands in the text twice and both count as asked.
    EXPECT_EQ(found.history.in(R).asked, 2);
    // Neither fingerprint nor place is known, so there is no lineage.
    EXPECT_FALSE(history.of(99, "/elsewhere", 9, "").lineage);
}

TEST(ReviewHistoryTest, ACardAndItsCorrectionsAreOneLineage) {
    const std::string text =
        historyOf(joined({both("2026-12-10", kJohn, C), both("2026-12-12", kJohnCorrected, C),
                          both("2026-12-12", kRomans, M)}));
    const ReviewHistory history = ReviewHistory::read(text, 30000, utcDay);
    ASSERT_EQ(history.grades().size(), 6u);
    // Indices 0 and 1 are John, 2 and 3 his corrected card, 4 and 5 Romans.
    const std::uint32_t john = history.grades()[0].lineage;
    EXPECT_EQ(history.grades()[3].lineage, john);
    EXPECT_NE(history.grades()[4].lineage, john);
    // The escaped place and a reference with blanks around it find it too.
    const auto found = history.of(77, "/p/A.PAK", 1, "  JOHN 3:16 ");
    EXPECT_EQ(found.lineage, john);
    // Correct on 12-10 gives box 2, due 12-12, and the corrected card's grade that day lifts it to
    // box 3: one history runs across both fingerprints.
    EXPECT_EQ(found.history.in(V).box, 3);
}

// Relearning answers and grades taken back leave the fold as the history without them
// leaves it: every card's boxes, whether it was ever graded, and the grades kept for the
// chart. An undo names its grade by its moment, place, card, direction and grade.
TEST(ReviewHistoryTest, RelearningLeavesTheScheduleAndAnUndoLeavesNoTrace) {
    const struct {
        const char* what;
        std::vector<Line> history;
        std::vector<Line> without;
    } cases[] = {
        {"relearning answers",
         {{"2026-12-20", kJohn, R, D, M},
          {"2026-12-20", kJohn, R, L, M, "12:01:00"},
          {"2026-12-20", kJohn, R, L, C, "12:02:00"}},
         {{"2026-12-20", kJohn, R, D, M}}},
        {"a due card's step up taken back",
         joined({both("2026-12-19", kJohn, C),
                 {{"2026-12-21", kJohn, R, D, C}, {"2026-12-21", kJohn, R, U, C}}}),
         both("2026-12-19", kJohn, C)},
        {"a new card's only grade taken back: new again",
         {{"2026-12-21", kNew[0], R, D, M}, {"2026-12-21", kNew[0], R, U, M}},
         {}},
        {"a retest's grade taken back",
         {{"2026-12-20", kJohn, R, D, M},
          {"2026-12-20", kJohn, R, T, C, "13:00:00"},
          {"2026-12-20", kJohn, R, U, C, "13:00:00"}},
         {{"2026-12-20", kJohn, R, D, M}}},
        {"given again after it was taken back",
         {{"2026-12-21", kJohn, R, D, M},
          {"2026-12-21", kJohn, R, U, M},
          {"2026-12-21", kJohn, R, D, C, "12:00:09"}},
         {{"2026-12-21", kJohn, R, D, C, "12:00:09"}}},
        {"of two grades of one moment, the latest: the relearning answer",
         {{"2026-12-20", kJohn, R, D, M},
          {"2026-12-20", kJohn, R, L, M},
          {"2026-12-20", kJohn, R, U, M}},
         {{"2026-12-20", kJohn, R, D, M}}},
        {"another program's grade between the grade and its undo",
         {{"2026-12-21", kJohn, R, D, C},
          {"2026-12-21", kRomans, V, D, M, "12:00:05"},
          {"2026-12-21", kJohn, R, U, C}},
         {{"2026-12-21", kRomans, V, D, M, "12:00:05"}}},
        {"an undo that names no grade: another grade, moment, direction or place",
         {{"2026-12-21", kJohn, R, D, C},
          {"2026-12-21", kJohn, R, U, M},
          {"2026-12-21", kJohn, R, U, C, "12:00:01"},
          {"2026-12-21", kJohn, V, U, C},
          {"2026-12-21", kJohnMoved, R, U, C}},
         {{"2026-12-21", kJohn, R, D, C}}},
        {"an undo names one grade, not the one before it",
         {{"2026-12-21", kJohn, R, D, C},
          {"2026-12-21", kJohn, R, U, C},
          {"2026-12-21", kJohn, R, U, C}},
         {}},
    };
    const std::vector<Card> cards = {kJohn, kRomans, kNew[0]};
    for (const auto& c : cases) {
        const ReviewHistory history = ReviewHistory::read(historyOf(c.history), 30000, utcDay);
        const ReviewHistory expected = ReviewHistory::read(historyOf(c.without), 30000, utcDay);
        for (const Card& card : cards) {
            const auto found = history.of(card.fingerprint, card.pack, card.number, card.reference);
            const auto wanted =
                expected.of(card.fingerprint, card.pack, card.number, card.reference);
            EXPECT_EQ(found.history, wanted.history) << c.what << ": " << card.reference;
            EXPECT_EQ(found.lineage.has_value(), wanted.lineage.has_value())
                << c.what << ": " << card.reference;
        }
        EXPECT_EQ(history.grades().size(), expected.grades().size()) << c.what;
        if (history.grades().size() != expected.grades().size()) continue;
        for (std::size_t i = 0; i < history.grades().size(); ++i) {
            const GradeMark &a = history.grades()[i], &b = expected.grades()[i];
            EXPECT_TRUE(a.time == b.time && a.fingerprint == b.fingerprint &&
                        a.direction == b.direction && a.kind == b.kind && a.grade == b.grade)
                << c.what << ": grade " << i;
        }
    }
    // The card whose only grade was taken back is one of the day's new cards again (asked
    // one way on its first day).
    EXPECT_EQ(planned({{"2026-12-21", kNew[0], R, D, M}, {"2026-12-21", kNew[0], R, U, M}},
                      {kNew[0], kNew[1]}, "2026-12-21", 1),
              "Rn -");
}

// Under FSRS the fold replays every answer of a card in a direction: drills, retests and the
// review's relearning answers (the same day's short-term rule), a grade taken back never
// given; a corrected card goes on from its old self's memory. The reviews kept for the fit are
// the same ones, each once.
TEST(ReviewHistoryTest, FsrsReplaysEachAnswerAndAnUndoTakesItsReviewBack) {
    using fsrs::Rating;
    const Rating A = Rating::Again, G = Rating::Good;
    const std::int64_t d20 = *parseDay("2026-12-20"), d21 = *parseDay("2026-12-21");
    const struct {
        const char* what;
        std::vector<Line> history;
        Card card;
        std::vector<fsrs::Review> reviews;  // of `card` from reference to verse
    } cases[] = {
        {"a miss relearned the same day",
         {{"2026-12-20", kJohn, R, D, M},
          {"2026-12-20", kJohn, R, L, M, "12:01:00"},
          {"2026-12-20", kJohn, R, L, C, "12:02:00"},
          {"2026-12-21", kJohn, R, D, C}},
         kJohn,
         {{d20, A}, {d20, A}, {d20, G}, {d21, G}}},
        {"a retest counts",
         {{"2026-12-20", kJohn, R, D, M}, {"2026-12-20", kJohn, R, T, C, "13:00:00"}},
         kJohn,
         {{d20, A}, {d20, G}}},
        {"a grade taken back",
         {{"2026-12-20", kJohn, R, D, C},
          {"2026-12-21", kJohn, R, D, M},
          {"2026-12-21", kJohn, R, U, M}},
         kJohn,
         {{d20, G}}},
        {"a relearning answer taken back",
         {{"2026-12-20", kJohn, R, D, M},
          {"2026-12-20", kJohn, R, L, C, "12:01:00"},
          {"2026-12-20", kJohn, R, U, C, "12:01:00"}},
         kJohn,
         {{d20, A}}},
        {"a relearning answer of a card never graded is nothing",
         {{"2026-12-20", kRomans, R, L, C}, {"2026-12-21", kJohn, R, D, C}},
         kJohn,
         {{d21, G}}},
        {"a corrected card goes on from its old self",
         {{"2026-12-20", kJohn, R, D, C}, {"2026-12-21", kJohnCorrected, R, D, C}},
         kJohnCorrected,
         {{d20, G}, {d21, G}}},
        {"the other direction is another memory",
         {{"2026-12-20", kJohn, V, D, M}, {"2026-12-21", kJohn, R, D, C}},
         kJohn,
         {{d21, G}}},
    };
    const fsrs::Model model;
    for (const auto& c : cases) {
        const ReviewHistory history = ReviewHistory::read(historyOf(c.history), 30000, utcDay,
                                                          {.memoryModel = &model, .reviews = true});
        const CardHistory found =
            history.of(c.card.fingerprint, c.card.pack, c.card.number, c.card.reference).history;
        EXPECT_EQ(found.memoryIn(R), fsrs::replay(model, c.reviews)) << c.what;
        const std::vector<fsrs::CardReviews> kept = history.reviews();
        EXPECT_EQ(std::count(kept.begin(), kept.end(), c.reviews), 1) << c.what;
        // The boxes and the reviews kept are the same with the model or without.
        const ReviewHistory boxes =
            ReviewHistory::read(historyOf(c.history), 30000, utcDay, {.reviews = true});
        const CardHistory boxed =
            boxes.of(c.card.fingerprint, c.card.pack, c.card.number, c.card.reference).history;
        EXPECT_EQ(boxed.directions, found.directions) << c.what;
        EXPECT_FALSE(boxed.memoryIn(R).reviewed()) << c.what;
        EXPECT_EQ(boxes.reviews(), kept) << c.what;
    }
}

// The calendar's days: each day's drill and retest grades, those taken back left out.
TEST(ReviewHistoryTest, TheDaysWithGradesAndHowMany) {
    const std::string text = historyOf({{"2026-12-18", kJohn, R, D, C},
                                        {"2026-12-18", kRomans, R, D, M, "13:00:00"},
                                        {"2026-12-18", kRomans, R, L, C, "13:01:00"},
                                        {"2026-12-20", kJohn, V, T, C},
                                        {"2026-12-21", kJohn, R, D, M},
                                        {"2026-12-21", kJohn, R, U, M}});
    const ReviewHistory history = ReviewHistory::read(text, 30000, utcDay);
    ASSERT_EQ(history.days().size(), 2u);
    EXPECT_EQ(history.days()[0].day, *parseDay("2026-12-18"));
    EXPECT_EQ(history.days()[0].grades, 2u);
    EXPECT_EQ(history.days()[1].day, *parseDay("2026-12-20"));
    EXPECT_EQ(history.days()[1].grades, 1u);
    EXPECT_TRUE(ReviewHistory::read(text, 30000, utcDay, {.grades = ReviewHistory::Grades::Left})
                    .days()
                    .empty());
}

// A reference stored decomposed is written back composed by the editor: the corrected card
// is the same card, both when the history is read and when a card is looked up.
TEST(ReviewHistoryTest, AComposedReferenceContinuesItsDecomposedSelf) {
    const Card stored{1, "JEHOVA\u0301 1:1", "/p/A.PKU", 1};
    const Card corrected{2, "JEHOV\u00C1 1:1", "/p/A.PKU", 1};
    const std::string graded = historyOf(both("2026-12-10", stored, C));
    const ReviewHistory before = ReviewHistory::read(graded, 30000, utcDay);
    EXPECT_EQ(before.of(2, "/p/A.PKU", 1, corrected.reference).history.in(R).box, 2);
    const std::string text =
        historyOf(joined({both("2026-12-10", stored, C), both("2026-12-12", corrected, C)}));
    const ReviewHistory after = ReviewHistory::read(text, 30000, utcDay);
    EXPECT_EQ(after.grades()[2].lineage, after.grades()[0].lineage);
    EXPECT_EQ(after.of(2, "/p/A.PKU", 1, corrected.reference).history.in(R).box, 3);
}

// A place is its pack and card number, whatever the number: cards far into 2,000 packs
// (which once took half a gigabyte, a vector as long as the highest number a pack), and
// numbers past what the index's keys hold, which must not meet the places they overlap.
TEST(ReviewHistoryTest, APlaceIsItsPackAndNumberWhateverTheNumber) {
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    struct Place {
        std::string pack;
        std::int64_t card;
    };
    std::vector<Place> places;
    // PACK0 is the first pack numbered, PACK1 the next.
    for (int i = 0; i < 2000; ++i)
        places.push_back({"/p/PACK" + std::to_string(i) + ".PAK", 65535});
    for (std::int64_t card :
         {std::int64_t{1}, kFar - 1, kFar, kFar + 1, std::numeric_limits<std::int64_t>::max()}) {
        places.push_back({"/p/PACK0.PAK", card});
        places.push_back({"/p/PACK1.PAK", card});
    }
    std::string text = std::string(kHistoryHeader) + "\n";
    for (std::size_t i = 0; i < places.size(); ++i) {
        GradeEvent e;
        e.time = *parseUtcTimestamp("2026-12-20T12:00:00Z");
        e.pack = places[i].pack;
        e.card = places[i].card;
        e.fingerprint = 1000 + i;
        e.reference = "REF " + std::to_string(i);
        e.grade = C;
        text += historyLine(e);
    }
    const ReviewHistory history =
        ReviewHistory::read(text, 30000, utcDay, {.grades = ReviewHistory::Grades::Left});
    EXPECT_TRUE(history.damagedLines().empty());
    for (std::size_t i = 0; i < places.size(); ++i) {
        // A correction of the card graded there (a fingerprint never graded) goes on from it.
        const Place& p = places[i];
        const auto found = history.of(1, p.pack, p.card, "REF " + std::to_string(i));
        ASSERT_EQ(found.lineage, i) << p.pack << " " << p.card;
        EXPECT_EQ(found.history.in(R).asked, 1);
    }
}

// ---- reading in pieces, out of time order

// A history handed out at most `most` bytes a read, as a file read in pieces may be; when
// first asked past its end, `grow` may add to it, as a program appending a grade would.
ReadPiece inPieces(std::string& text, std::size_t most,
                   std::function<void(std::string&)> grow = nullptr) {
    return [&text, most, grow](std::uint64_t offset, char* into, std::size_t count) mutable {
        if (offset >= text.size()) {
            if (grow) grow(text);
            grow = nullptr;
            return std::size_t{0};
        }
        const std::size_t n = std::min({count, most, text.size() - offset});
        std::memcpy(into, text.data() + offset, n);
        return n;
    };
}

// What a reading gave: the damaged lines, the fingerprints of grades() in their order,
// and for each card asked after the grades it counts in both directions and its lineage.
std::string summaryOf(const ReviewHistory& history, const std::vector<Card>& cards) {
    std::string out = "damaged";
    for (std::size_t line : history.damagedLines()) out += " " + std::to_string(line);
    out += "; grades";
    for (const GradeMark& g : history.grades()) out += " " + std::to_string(g.fingerprint);
    for (const Card& c : cards) {
        const auto found = history.of(c.fingerprint, c.pack, c.number, c.reference);
        out += "; " + std::to_string(c.fingerprint) + ":" +
               std::to_string(found.history.in(R).asked + found.history.in(V).asked);
        if (found.lineage) out += "@" + std::to_string(*found.lineage);
    }
    return out;
}

const Card kPsalm{4, "PSALM 23:1", "/p/B.PAK", 1};

// John at 12-12, Romans at 12-13, then John's correction at 12-12 and a psalm at 12-11:
// as a stable sort by time takes them, psalm, John, the correction (which goes on from
// John's grades), Romans; then another psalm at 12-13, after Romans.
std::string outOfOrderHistory() {
    return historyOf({{"2026-12-12", kJohn, R, D, C}, {"2026-12-13", kRomans, R, D, C}}) +
           lineOf({"2026-12-12", kJohnCorrected, R, D, C}) +
           lineOf({"2026-12-11", kPsalm, R, D, M}) + "torn\r\n" +
           lineOf({"2026-12-13", kPsalm, V, D, C});
}
const std::vector<Card> kOutOfOrderCards = {kJohn, kJohnCorrected, kRomans, kPsalm};
const char* const kOutOfOrderRead = "damaged 6; grades 4 1 2 3 4; 1:1@1; 2:2@1; 3:1@2; 4:2@0";

TEST(ReviewHistoryReadingTest, PiecesOfAnySizeReadAsTheWholeText) {
    std::string whole = outOfOrderHistory();
    EXPECT_EQ(summaryOf(ReviewHistory::read(whole, 30000, utcDay), kOutOfOrderCards),
              kOutOfOrderRead);
    std::string unfinished = whole.substr(0, whole.size() - 1);  // no newline at the end
    EXPECT_EQ(summaryOf(ReviewHistory::read(unfinished, 30000, utcDay), kOutOfOrderCards),
              kOutOfOrderRead);
    for (std::string* text : {&whole, &unfinished})
        for (std::size_t most : {1, 2, 3, 7, 64, 100, 4096}) {
            const ReviewHistory history = ReviewHistory::read(inPieces(*text, most), 30000, utcDay);
            EXPECT_EQ(summaryOf(history, kOutOfOrderCards), kOutOfOrderRead)
                << most << " bytes a read, " << text->size() << " in all";
        }
}

TEST(ReviewHistoryReadingTest,
     ALineLongerThanAPieceIsReadAndOneLongerThanAnyProgramWritesIsDamage) {
    const std::string reference(300000, 'X');  // longer than a piece read at a time
    const Card longCard{7, reference.c_str(), "/p/L.PAK", 1};
    // Grades but for their length: one within the text, one at its end without a newline.
    const std::string tooLong(1 << 20, 'Y');
    const Card tooLongCard{8, tooLong.c_str(), "/p/L.PAK", 2};
    const std::string last = lineOf({"2026-12-13", tooLongCard, V, D, C});
    std::string text = historyOf({{"2026-12-11", longCard, R, D, C},
                                  {"2026-12-12", tooLongCard, R, D, C},
                                  {"2026-12-12", kJohn, R, D, C},
                                  {"2026-12-10", kRomans, R, D, C}}) +
                       last.substr(0, last.size() - 1);
    const std::vector<Card> cards = {longCard, tooLongCard, kJohn, kRomans};
    const char* const expected = "damaged 3 6; grades 3 7 1; 7:1@1; 8:0; 1:1@2; 3:1@0";
    EXPECT_EQ(summaryOf(ReviewHistory::read(text, 30000, utcDay), cards), expected);
    EXPECT_EQ(summaryOf(ReviewHistory::read(inPieces(text, 5000), 30000, utcDay), cards), expected);
}

TEST(ReviewHistoryReadingTest, AHistoryThatGrowsWhileReadIsTakenAsTheFirstReadingFoundIt) {
    // Lines written after the first reading reached the end are not read the second time:
    // a grade, and the end of a line the first reading found torn.
    const std::string grown = outOfOrderHistory();
    std::string text = grown + lineOf({"2026-12-14", kRomans, V, D, C}).substr(0, 20);
    const ReviewHistory torn =
        ReviewHistory::read(inPieces(text, 50,
                                     [](std::string& t) {
                                         t += lineOf({"2026-12-14", kRomans, V, D, C}).substr(20) +
                                              lineOf({"2026-12-14", kNew[0], R, D, C});
                                     }),
                            30000, utcDay);
    EXPECT_EQ(summaryOf(torn, {kRomans, kNew[0]}), "damaged 6 8; grades 4 1 2 3 4; 3:1@2; 11:0");

    // A line written while the first reading is under way is read by both.
    std::string early = historyOf({{"2026-12-13", kRomans, R, D, C}});
    bool grew = false;
    const ReadPiece source = [&](std::uint64_t offset, char* into, std::size_t count) {
        if (!grew) early += lineOf({"2026-12-12", kJohn, R, D, C});
        grew = true;
        return inPieces(early, 40)(offset, into, count);
    };
    EXPECT_EQ(summaryOf(ReviewHistory::read(source, 30000, utcDay), {kJohn, kRomans}),
              "damaged; grades 1 3; 1:1@0; 3:1@1");
}

TEST(ReviewHistoryReadingTest, GradesKeptAreThoseOfTheLastThirtyDaysUpToTheLatest) {
    const std::string text = historyOf({{"2026-11-01", kRomans, R, D, C},
                                        {"2026-11-12", kJohn, R, D, C},
                                        {"2026-11-13", kJohn, V, D, C},
                                        {"2026-12-12", kRomans, V, D, C}});
    const ReviewHistory history = ReviewHistory::read(text, 30000, utcDay);
    ASSERT_EQ(history.grades().size(), 2u);
    EXPECT_EQ(history.grades()[0].day, *parseDay("2026-11-13"));  // 12-12 less 29 days
    EXPECT_EQ(history.of(kJohn.fingerprint, "", 0, "").history.in(R).asked, 1);
    // As on an earlier day, the grades up to it.
    const ReviewHistory before = ReviewHistory::read(text, *parseDay("2026-11-20"), utcDay);
    ASSERT_EQ(before.grades().size(), 3u);
    EXPECT_EQ(before.grades()[0].fingerprint, kRomans.fingerprint);
}

class HistoryFileReadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vk-history-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(HistoryFileReadingTest, AFileOrAPipeOutOfOrderReadsAsItsText) {
    const std::string text = outOfOrderHistory();
    std::ofstream(path("history.tsv"), std::ios::binary) << text;
    const auto file =
        readHistoryFile(path("history.tsv"), 30000, utcDay, {.grades = ReviewHistory::Grades::Kept},
                        HistorySource::Named);
    ASSERT_TRUE(file.history) << file.failure;
    EXPECT_EQ(summaryOf(*file.history, kOutOfOrderCards), kOutOfOrderRead);

    // A pipe is read once: its second reading is of what the first kept.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(path("pipe"), std::ios::binary) << text; });
    const auto piped = readHistoryFile(
        path("pipe"), 30000, utcDay, {.grades = ReviewHistory::Grades::Kept}, HistorySource::Named);
    writer.join();
    ASSERT_TRUE(piped.history) << piped.failure;
    EXPECT_EQ(summaryOf(*piped.history, kOutOfOrderCards), kOutOfOrderRead);
}

TEST_F(HistoryFileReadingTest, AMissingFileHasNoGradesOrFailsAsAskedAndAFolderFails) {
    const auto none = readHistoryFile(path("none.tsv"), 30000, utcDay);
    ASSERT_TRUE(none.history);
    EXPECT_TRUE(none.history->damagedLines().empty());
    const auto missing =
        readHistoryFile(path("none.tsv"), 30000, utcDay, {.grades = ReviewHistory::Grades::Left},
                        HistorySource::Named);
    EXPECT_FALSE(missing.history);
    EXPECT_EQ(missing.failure, std::strerror(ENOENT));
    const auto folder = readHistoryFile(dir_.string(), 30000, utcDay);
    EXPECT_FALSE(folder.history);
    EXPECT_EQ(folder.failure, std::strerror(EISDIR));
}

// The program serves F1 and the quit signals between the pieces of a long history: what
// it runs there is run before every piece, and what it throws ends the reading.
TEST_F(HistoryFileReadingTest, ALongHistoryIsReadBetweenCheckpointsThatMayEndIt) {
    std::string text = std::string(kHistoryHeader) + "\n";
    while (text.size() < 600 * 1024) text += outOfOrderHistory();
    std::ofstream(path("history.tsv"), std::ios::binary) << text;
    int checkpoints = 0;
    const auto read =
        readHistoryFile(path("history.tsv"), 30000, utcDay, {.grades = ReviewHistory::Grades::Left},
                        HistorySource::Kept, [&checkpoints] { ++checkpoints; });
    ASSERT_TRUE(read.history) << read.failure;
    EXPECT_GE(checkpoints, 3);  // 4 KiB, then 256 KiB a piece, twice over
    struct Quit {};
    int before = 0;
    EXPECT_THROW(readHistoryFile(path("history.tsv"), 30000, utcDay,
                                 {.grades = ReviewHistory::Grades::Left}, HistorySource::Kept,
                                 [&before] {
                                     if (++before == 2) throw Quit{};
                                 }),
                 Quit);
    EXPECT_EQ(before, 2);
}

// The history the programs keep is read only as they write it. Today a pipe there held
// the reader up until something wrote to it, and a link to a device was read to its end.
TEST_F(HistoryFileReadingTest, TheKeptHistoryIsARegularFileNotReachedThroughALink) {
    const std::string text = outOfOrderHistory();
    std::ofstream(path("real.tsv"), std::ios::binary) << text;
    ASSERT_EQ(::symlink(path("real.tsv").c_str(), path("link.tsv").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", path("null.tsv").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("pipe.tsv").c_str(), 0600), 0);
    // Lets a reader waiting for the pipe's writer go on, whatever it does then.
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int tries = 0; !done && tries < 200; ++tries) {
            const int fd = ::open(path("pipe.tsv").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const struct {
        const char* name;
        const char* failure;  // nothing: read as `text`
    } cases[] = {
        {"real.tsv", nullptr},
        {"link.tsv", "a symbolic link, not followed"},
        {"null.tsv", "a symbolic link, not followed"},
        {"pipe.tsv", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const HistorySource source : {HistorySource::Kept, HistorySource::Named}) {
            if (source == HistorySource::Named && std::string(c.name) == "pipe.tsv") continue;
            const auto read = readHistoryFile(path(c.name), 30000, utcDay,
                                              {.grades = ReviewHistory::Grades::Kept}, source);
            if (c.failure && source == HistorySource::Kept) {
                EXPECT_FALSE(read.history);
                EXPECT_EQ(read.failure, c.failure);
            } else {
                ASSERT_TRUE(read.history) << read.failure;
                // A history the user named is followed through its link.
                EXPECT_EQ(summaryOf(*read.history, kOutOfOrderCards),
                          std::string(c.name) == "null.tsv" ? "damaged; grades; 1:0; 2:0; 3:0; 4:0"
                                                            : kOutOfOrderRead);
            }
        }
    }
    done = true;
    writer.join();
}

}  // namespace
}  // namespace vk::review
