// Leitner boxes from sequences of grades with their days, and which cards are due.
#include "review/schedule.h"

#include <gtest/gtest.h>

#include <limits>

namespace vk::review {
namespace {

constexpr std::int64_t kDay = 20000;  // some day; the sequences count from it

struct Given {
    int day;
    GradeKind kind;
    Grade grade;
};

TEST(ScheduleTest, GradeSequencesGiveTheirBoxAndDueDay) {
    const GradeKind D = GradeKind::Drill, R = GradeKind::Retest;
    const Grade C = Grade::Correct, M = Grade::Missed;
    const struct {
        const char* what;
        std::vector<Given> grades;
        int box;
        int dueDay;  // from kDay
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
            asked += g.grade != Grade::InstantReview;
        }
        EXPECT_EQ(l.box, c.box) << c.what;
        EXPECT_EQ(l.dueDay(), kDay + c.dueDay) << c.what;
        EXPECT_EQ(l.lastDay, kDay + c.lastDay) << c.what;
        EXPECT_EQ(l.asked, asked) << c.what;
    }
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
    EXPECT_EQ(mostOverdue(cards, 10), (std::vector<std::size_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(mostOverdue(cards, 3), (std::vector<std::size_t>{2, 4, 5}));
    EXPECT_EQ(mostOverdue(cards, 1), (std::vector<std::size_t>{2}));
}

TEST(ScheduleTest, DaysAndNewCardCountsAsText) {
    EXPECT_EQ(parseDay("1970-01-02"), 1);
    EXPECT_EQ(dayText(*parseDay("2028-02-29")), "2028-02-29");
    for (const char* bad : {"2026-02-29", "2026-12-1", "20261221", "", "2026-13-01"})
        EXPECT_FALSE(parseDay(bad)) << bad;

    constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(parseNewCardCount("0"), 0u);
    EXPECT_EQ(parseNewCardCount("007"), 7u);
    EXPECT_EQ(parseNewCardCount("18446744073709551615"), kLargest);
    EXPECT_EQ(parseNewCardCount("99999999999999999999999"), kLargest);
    for (const char* bad : {"", "-1", "+3", "1e3", " 5", "5 ", "all", "0x10"})
        EXPECT_FALSE(parseNewCardCount(bad)) << bad;
}

}  // namespace
}  // namespace vk::review
