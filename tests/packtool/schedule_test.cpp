// Leitner boxes from grade sequences, which cards are due, and the stats report.
#include "packtool/schedule.h"

#include <gtest/gtest.h>

namespace vk::packtool {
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
        std::vector<Given> grades;
        int box;
        int dueDay;  // from kDay
    } cases[] = {
        {{{0, D, C}}, 2, 2},
        {{{0, D, C}, {2, D, C}}, 3, 6},
        {{{0, D, C}, {2, D, C}, {6, D, C}}, 4, 14},
        {{{0, D, C}, {1, D, C}, {2, D, C}, {3, D, C}, {4, D, C}, {5, D, C}},
         6,
         37},  // six at most: 5 + 32
        {{{0, D, C}, {1, D, C}, {2, D, C}, {3, D, C}, {4, D, C}, {5, D, C}, {6, D, C}}, 6, 38},
        {{{0, D, M}}, 1, 1},
        {{{0, D, C}, {2, D, M}}, 1, 3},
        {{{0, D, C}, {1, R, C}}, 2, 3},  // a retest's correct keeps the box
        {{{0, D, M}, {0, R, C}}, 1, 1},
        {{{0, D, C}, {2, D, C}, {3, R, M}}, 1, 4},
    };
    for (const auto& c : cases) {
        Leitner l;
        for (const Given& g : c.grades) l.grade(g.kind, g.grade, kDay + g.day);
        EXPECT_EQ(l.box, c.box) << c.grades.size() << " grades";
        EXPECT_EQ(l.dueDay(), kDay + c.dueDay) << c.grades.size() << " grades";
        EXPECT_EQ(l.asked, static_cast<int>(c.grades.size()));
    }
    EXPECT_EQ(Leitner{}.dueDay(), std::nullopt);
}

TEST(ScheduleTest, DueInTheDirectionsChosen) {
    CardHistory fresh;
    CardHistory forwardOnly;  // box 2 from reference to verse, due on kDay + 2
    forwardOnly.directions[0].grade(GradeKind::Drill, Grade::Correct, kDay);
    CardHistory both = forwardOnly;  // and missed from verse to reference: due on kDay + 1
    both.directions[1].grade(GradeKind::Drill, Grade::Missed, kDay);
    const Directions F = Directions::ReferenceToVerse, B = Directions::VerseToReference,
                     E = Directions::Both;
    const struct {
        const CardHistory* card;
        Directions directions;
        int today;
        bool due;
        int overdue;
    } cases[] = {
        {&fresh, E, 0, true, 0},        {&fresh, F, 0, true, 0},
        {&forwardOnly, E, 1, false, 0}, {&forwardOnly, E, 2, true, 0},
        {&forwardOnly, E, 5, true, 3},  {&forwardOnly, B, 1, true, 0},  // never drilled so
        {&forwardOnly, F, 1, false, 0}, {&both, E, 1, true, 0},
        {&both, E, 4, true, 3},         {&both, F, 1, false, 0},
        {&both, B, 1, true, 0},
    };
    for (const auto& c : cases) {
        const Dueness d = dueOn(*c.card, c.directions, kDay + c.today);
        EXPECT_EQ(d.due, c.due) << "day " << c.today;
        EXPECT_EQ(d.overdueDays, c.overdue) << "day " << c.today;
    }
}

TEST(ScheduleTest, TheMostOverdueInTheirOrder) {
    const std::vector<Dueness> cards = {{true, 1}, {false, 0}, {true, 5},
                                        {true, 0}, {true, 5},  {true, 2}};
    EXPECT_EQ(mostOverdue(cards, 10), (std::vector<std::size_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(mostOverdue(cards, 3), (std::vector<std::size_t>{2, 4, 5}));
    EXPECT_EQ(mostOverdue(cards, 1), (std::vector<std::size_t>{2}));
}

TEST(ScheduleTest, GradesAfterTheDayAreNotYetGiven) {
    std::vector<GradeEvent> events(3);
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i].fingerprint = 7;
        events[i].grade = Grade::Correct;
        events[i].time = static_cast<std::time_t>((kDay + 2 * i) * 86400);
    }
    const auto dayOf = [](std::time_t t) { return static_cast<std::int64_t>(t / 86400); };
    EXPECT_EQ(historiesUpTo(events, kDay + 2, dayOf).at(7).in(Direction::ReferenceToVerse).box, 3);
    EXPECT_TRUE(historiesUpTo(events, kDay - 1, dayOf).empty());
}

TEST(ScheduleTest, DaysAsText) {
    EXPECT_EQ(parseDay("1970-01-02"), 1);
    EXPECT_EQ(dayText(*parseDay("2028-02-29")), "2028-02-29");
    for (const char* bad : {"2026-02-29", "2026-12-1", "20261221", "", "2026-13-01"})
        EXPECT_FALSE(parseDay(bad)) << bad;
}

TEST(ScheduleTest, TheChartFitsEightyColumnsInEitherCharacterSet) {
    std::vector<GradeEvent> events(7);
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i].time = static_cast<std::time_t>((kDay - (i % 2)) * 86400);
        events[i].grade = i < 3 ? Grade::Correct : Grade::Missed;
    }
    const auto dayOf = [](std::time_t t) { return static_cast<std::int64_t>(t / 86400); };
    for (bool utf8 : {true, false}) {
        const std::string chart = dailyChart(events, kDay, utf8, dayOf);
        std::size_t lines = 0, start = 0;
        for (std::size_t end; (end = chart.find('\n', start)) != std::string::npos;
             start = end + 1, ++lines) {
            std::size_t width = 0;
            for (std::size_t i = start; i < end; ++i)
                width += (static_cast<unsigned char>(chart[i]) & 0xC0) != 0x80;
            EXPECT_LE(width, 80u) << chart.substr(start, end - start);
        }
        EXPECT_EQ(lines, 31u);
        EXPECT_NE(chart.find(dayText(kDay) + "  "), std::string::npos);
        EXPECT_NE(chart.find("    4  50%"), std::string::npos) << chart;  // the day before
        EXPECT_NE(chart.find("    3  33%"), std::string::npos) << chart;
        EXPECT_EQ(chart.find("#") != std::string::npos, !utf8);
    }
}

}  // namespace
}  // namespace vk::packtool
