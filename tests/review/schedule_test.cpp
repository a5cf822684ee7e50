// Leitner boxes from sequences of grades with their days, and which cards are due.
#include "review/schedule.h"

#include <gtest/gtest.h>

#include <limits>

namespace vk::review {
namespace {

constexpr std::int64_t kDay = 20000;  // some day; the sequences count from it

struct Given {
    // Counted from kDay, like the days expected below.
    int day;
    GradeKind kind;
    Grade grade;
};

// A correct drill on or after the due day moves up one box, and the wait doubles with it: 1, 2, 4,
// 8, 16, 32 days for boxes 1 to 6. It runs from the day of the grade, not from the day it was due:
// correct on 0 and 9 gives box 3 and day 9 + 4 = 13.
TEST(ScheduleTest, GradeSequencesGiveTheirBoxAndDueDay) {
    // R is a retest here, not a direction.
    const GradeKind D = GradeKind::Drill, R = GradeKind::Retest;
    const Grade C = Grade::Correct, M = Grade::Missed;
    const struct {
        const char* what;
        // Applied in order to one box that starts ungraded. A correct retest on day 1 keeps box 2
        // but restarts its wait, so the card is due on 3; a miss of either kind goes to box 1, due
        // the day after.
        std::vector<Given> grades;
        int box;
        int dueDay;  // from kDay
        // Early corrects move this day though they leave the due day alone; an instant review
        // doesn't move it.
        int lastDay;
    } cases[] = {
        {"first correct", {{0, D, C}}, 2, 2, 0},
        {"on each due day", {{0, D, C}, {2, D, C}, {6, D, C}}, 4, 14, 6},
        {"late is as good as on time", {{0, D, C}, {9, D, C}}, 3, 13, 9},
        {"six at most",
         {{0, D, C}, {2, D, C}, {6, D, C}, {14, D, C}, {30, D, C}, {62, D, C}, {94, D, C}},
         6,
         126,
         94},
        {"twice on one day is once", {{0, D, C}, {0, D, C}}, 2, 2, 0},
        {"drilled every day", {{0, D, C}, {1, D, C}, {2, D, C}, {3, D, C}, {4, D, C}}, 3, 6, 4},
        {"early correct keeps box and day", {{0, D, C}, {2, D, C}, {3, D, C}}, 3, 6, 3},
        {"a miss", {{0, D, M}}, 1, 1, 0},
        {"a miss before the due day", {{0, D, C}, {2, D, C}, {3, D, M}}, 1, 4, 3},
        {"a miss on the due day", {{0, D, C}, {2, D, M}}, 1, 3, 2},
        {"after a miss, up again", {{0, D, M}, {1, D, C}, {3, D, C}}, 3, 7, 3},
        {"retest correct keeps the box from that day", {{0, D, C}, {1, R, C}}, 2, 3, 1},
        {"retest correct after a miss", {{0, D, M}, {0, R, C}}, 1, 1, 0},
        {"retest miss", {{0, D, C}, {2, D, C}, {3, R, M}}, 1, 4, 3},
        {"instant review counts for nothing", {{0, D, C}, {2, D, Grade::InstantReview}}, 2, 2, 0},
    };
    for (const auto& c : cases) {
        Leitner l;
        int asked = 0;
        for (const Given& g : c.grades) {
            l.grade(g.kind, g.grade, kDay + g.day);
            // Early drills, retests and repeats on one day all count as asked; only an instant
            // review doesn't.
            asked += g.grade != Grade::InstantReview;
        }
        EXPECT_EQ(l.box, c.box) << c.what;
        EXPECT_EQ(l.dueDay(), kDay + c.dueDay) << c.what;
        EXPECT_EQ(l.lastDay, kDay + c.lastDay) << c.what;
        EXPECT_EQ(l.asked, asked) << c.what;
    }
    // Ungraded, it has no due day and yet is due.
    EXPECT_EQ(Leitner{}.dueDay(), std::nullopt);
    EXPECT_TRUE(Leitner{}.dueOn(kDay));
}

TEST(ScheduleTest, DueInADirectionAndInTheDirectionsChosen) {
    CardHistory fresh;
    CardHistory forwardOnly;  // box 2 from reference to verse, due on kDay + 2
    forwardOnly.grade(Direction::ReferenceToVerse, GradeKind::Drill, Grade::Correct, kDay);
    CardHistory both = forwardOnly;  // and missed from verse to reference: due on kDay + 1
    both.grade(Direction::VerseToReference, GradeKind::Drill, Grade::Missed, kDay);
    const Directions F = Directions::ReferenceToVerse, B = Directions::VerseToReference,
                     E = Directions::Both;
    const struct {
        const CardHistory* card;
        Directions directions;
        int today;
        bool due;
        int overdue;
    } cases[] = {
        {&fresh, E, 0, true, 0},
        {&fresh, F, 0, true, 0},
        {&forwardOnly, E, 1, false, 0},
        {&forwardOnly, E, 2, true, 0},
        {&forwardOnly, E, 5, true, 3},
        {&forwardOnly, B, 1, true, 0},  // never drilled so
        {&forwardOnly, F, 1, false, 0},
        {&both, E, 1, true, 0},
        {&both, E, 4, true, 3},
        {&both, F, 1, false, 0},
        {&both, B, 1, true, 0},
        // Begun today one way: the other way starts tomorrow.
        {&forwardOnly, B, 0, false, 0},
        {&forwardOnly, E, 0, false, 0},
    };
    for (const auto& c : cases) {
        const Dueness d = dueOn(*c.card, c.directions, kDay + c.today, leitnerSchedule());
        EXPECT_EQ(d.due, c.due) << "day " << c.today;
        EXPECT_EQ(d.overdueDays, c.overdue) << "day " << c.today;
        if (c.directions == E) continue;
        const Direction one =
            c.directions == F ? Direction::ReferenceToVerse : Direction::VerseToReference;
        EXPECT_EQ(dueIn(*c.card, one, kDay + c.today, leitnerSchedule()).due, c.due)
            << "day " << c.today;
    }
    EXPECT_EQ(dueDayIn(forwardOnly, Direction::VerseToReference, leitnerSchedule()), kDay + 1);
    EXPECT_EQ(dueDayIn(forwardOnly, Direction::ReferenceToVerse, leitnerSchedule()), kDay + 2);
    EXPECT_EQ(dueDayIn(fresh, Direction::ReferenceToVerse, leitnerSchedule()), std::nullopt);
    EXPECT_EQ(forwardOnly.firstDay, kDay);
    EXPECT_FALSE(fresh.everGraded());
}

TEST(ScheduleTest, TheMostOverdueInTheirOrder) {
    const std::vector<Dueness> cards = {{true, 1}, {false, 0}, {true, 5},
                                        {true, 0}, {true, 5},  {true, 2}};
    // The indices come back in rising order, not by how overdue they are; card 1 is not due and
    // stays out even with room to spare.
    EXPECT_EQ(mostOverdue(cards, 10), (std::vector<std::size_t>{0, 2, 3, 4, 5}));
    // The days 5, 5 and 2 win, which are cards 2, 4 and 5.
    EXPECT_EQ(mostOverdue(cards, 3), (std::vector<std::size_t>{2, 4, 5}));
    // Cards 2 and 4 are equally overdue, and the earlier one is taken.
    EXPECT_EQ(mostOverdue(cards, 1), (std::vector<std::size_t>{2}));
}

// Under FSRS a direction is due on its last review's day and the interval its stability gives
// at the retention; a direction never graded of a card graded the other way waits for the next
// day as under the boxes; an early answer is a review, not practice.
TEST(ScheduleTest, FsrsDueDaysFollowTheMemory) {
    const Schedule fsrs;
    const fsrs::Model& model = fsrs.model;
    CardHistory card;
    const Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;
    EXPECT_TRUE(card.grade(R, GradeKind::Drill, Grade::Correct, kDay, &model));
    // A first Good: stability w2 = 2.3065 days, due 2 days on at 0.90; at 0.80 after 8 days,
    // FSRS-6's forgetting curve falling slowly past the stability.
    EXPECT_DOUBLE_EQ(card.memoryIn(R).state().stability, 2.3065);
    EXPECT_EQ(dueDayIn(card, R, fsrs), kDay + 2);
    EXPECT_EQ(dueDayIn(card, R, Schedule{.retention = 0.80}), kDay + 8);
    EXPECT_EQ(dueDayIn(card, V, fsrs), kDay + 1);  // never graded that way
    EXPECT_FALSE(dueIn(card, R, kDay + 1, fsrs).due);
    const Dueness late = dueIn(card, R, kDay + 5, fsrs);
    EXPECT_TRUE(late.due);
    EXPECT_EQ(late.overdueDays, 3);
    EXPECT_DOUBLE_EQ(late.recall, card.memoryIn(R).recallOn(model, kDay + 5));
    EXPECT_EQ(dueIn(card, V, kDay + 5, fsrs).recall, 1.0);  // nothing to lose yet

    // Early, the next day: a review at that day's recall, not the practice the boxes see.
    CardHistory early = card;
    early.grade(R, GradeKind::Drill, Grade::Correct, kDay + 1, &model);
    EXPECT_GT(early.memoryIn(R).state().stability, card.memoryIn(R).state().stability);
    EXPECT_EQ(early.in(R), [&] {
        Leitner l = card.in(R);
        l.grade(GradeKind::Drill, Grade::Correct, kDay + 1);
        return l;
    }());
    EXPECT_EQ(early.memoryIn(R).reviews(), 2);

    // A relearning answer is a same-day review to FSRS and nothing to the boxes or the tallies;
    // of a direction never graded it is nothing at all.
    CardHistory missed;
    missed.grade(R, GradeKind::Drill, Grade::Missed, kDay, &model);
    const CardHistory before = missed;
    EXPECT_TRUE(missed.grade(R, GradeKind::Relearn, Grade::Correct, kDay, &model));
    EXPECT_EQ(missed.in(R), before.in(R));
    EXPECT_GT(missed.memoryIn(R).state().stability, before.memoryIn(R).state().stability);
    EXPECT_FALSE(missed.grade(V, GradeKind::Relearn, Grade::Correct, kDay, &model));
    EXPECT_FALSE(missed.memoryIn(V).reviewed());
    // Without a model the boxes alone move.
    CardHistory boxes;
    EXPECT_TRUE(boxes.grade(R, GradeKind::Drill, Grade::Correct, kDay));
    EXPECT_FALSE(boxes.memoryIn(R).reviewed());
    EXPECT_EQ(boxes.in(R).box, 2);
}

// When more are due than fit, the lowest predicted recall goes first, then the most overdue:
// under the boxes every recall is 1 and the days overdue decide alone.
TEST(ScheduleTest, TheLowestRecallFirstThenTheMostOverdue) {
    const std::vector<Dueness> cards = {{true, 1, 0.85},  {true, 9, 0.88}, {true, 2, 0.60},
                                        {false, 0, 0.10}, {true, 0, 1.0},  {true, 3, 0.85}};
    EXPECT_EQ(mostOverdue(cards, 2), (std::vector<std::size_t>{2, 5}));
    EXPECT_EQ(mostOverdue(cards, 3), (std::vector<std::size_t>{0, 2, 5}));
    EXPECT_EQ(mostOverdue(cards, 4), (std::vector<std::size_t>{0, 1, 2, 5}));
}

TEST(ScheduleTest, RetentionsAndSchedulesAsText) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"0.9", 0.9},
        {"0.90", 0.9},
        {".95", 0.95},
        {"0.70", 0.70},
        {"0.99", 0.99},
        {"0.7", 0.7},
        {"0.875", 0.875},
        {"0.69", std::nullopt},
        {"0.991", {}},
        {"1", {}},
        {"1.0", {}},
        {"90", {}},
        {"90%", {}},
        {"0.9 ", {}},
        {" 0.9", {}},
        {"+0.9", {}},
        {"9e-1", {}},
        {"0.", {}},
        {".", {}},
        {"", {}},
        {"0,9", {}},
        {"00.9", {}},
        {"0x0.9", {}},
        {"0.9.", {}},
        {"0.8999999999999", {}},  // more digits than a retention needs
    };
    for (const auto& [text, value] : cases) {
        const auto parsed = parseRetention(text);
        EXPECT_EQ(parsed.has_value(), value.has_value()) << text;
        if (parsed && value) {
            EXPECT_DOUBLE_EQ(*parsed, *value) << text;
        }
    }
    EXPECT_EQ(parseScheduleKind("fsrs"), ScheduleKind::Fsrs);
    EXPECT_EQ(parseScheduleKind("leitner"), ScheduleKind::Leitner);
    EXPECT_EQ(parseScheduleKind("FSRS"), std::nullopt);
    EXPECT_EQ(parseScheduleKind(""), std::nullopt);
}

TEST(ScheduleTest, DaysAndNewCardCountsAsText) {
    // Days count from 1970-01-01 as 0.
    EXPECT_EQ(parseDay("1970-01-02"), 1);
    EXPECT_EQ(dayText(*parseDay("2028-02-29")), "2028-02-29");
    // A day that isn't in the calendar, a missing zero, missing dashes, empty text and a
    // thirteenth month are all refused.
    for (const char* bad : {"2026-02-29", "2026-12-1", "20261221", "", "2026-13-01"})
        EXPECT_FALSE(parseDay(bad)) << bad;

    constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(parseNewCardCount("0"), 0u);
    EXPECT_EQ(parseNewCardCount("007"), 7u);
    EXPECT_EQ(parseNewCardCount("18446744073709551615"), kLargest);
    // Too large a number is held at the largest value and not refused.
    EXPECT_EQ(parseNewCardCount("99999999999999999999999"), kLargest);
    // Digits only: signs, blanks, exponents and hex are refused, and so is empty text.
    for (const char* bad : {"", "-1", "+3", "1e3", " 5", "5 ", "all", "0x10"})
        EXPECT_FALSE(parseNewCardCount(bad)) << bad;
}

}  // namespace
}  // namespace vk::review
