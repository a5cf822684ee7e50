// The stats report: the summary of the day and the chart, within 80 columns.
#include "packtool/schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "text/unicode_text.h"

namespace vk::packtool {
namespace {

// One fixed day is used throughout, so the expected figures don't depend on the date the tests
// run.
constexpr std::int64_t kDay = 20000;

// Text after the last line break is dropped and an empty text gives no lines, so the line counts
// below also require each report to end with a line break.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The condition sets end before the body reads it; start then steps over the line break, so an
    // empty line is kept as an empty string.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Terminal columns: a Hangul syllable or a Han character takes two.
std::size_t width(const std::string& line) {
    return static_cast<std::size_t>(unicode::columnWidth(line));
}

TEST(StatsReportTest, TheSummaryCountsEachDirectionBoxAndPack) {
    std::vector<CardHistory> cards(4);
    const Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;
    cards[0].grade(R, GradeKind::Drill, Grade::Correct, kDay - 2);  // due today, box 2
    cards[0].grade(V, GradeKind::Drill, Grade::Missed, kDay);       // due tomorrow, box 1
    // Due in 2 days; begun today, from verse to reference it starts tomorrow.
    cards[1].grade(R, GradeKind::Drill, Grade::Correct, kDay);
    // cards 2 and 3: new
    const std::vector<PackCards> packs = {
        {"ROMANS.PAK", {0, 1, 2}},
        {"/a/folder/with/a/very/long/name/that/goes/on/and/on/PSALMS.PAK", {2, 3}}};
    const std::vector<std::string> lines =
        linesOf(statsSummary(cards, packs, kDay, 10, review::leitnerSchedule(), "Schedule: boxes"));
    for (const std::string& line : lines) EXPECT_LE(width(line), 80u) << line;
    auto lineStarting = [&](const std::string& start) {
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0) return line;
        return std::string();
    };
    EXPECT_EQ(lines[0], "As on " + dayText(kDay) + ": 4 cards in 2 packs");
    EXPECT_EQ(lineStarting("DUE"), "DUE                TODAY  TOMORROW  NEXT 7 DAYS");
    EXPECT_EQ(lineStarting("ref to verse       "),
              "ref to verse           1         0            1");
    EXPECT_EQ(lineStarting("verse to ref       "),
              "verse to ref           0         2            2");
    EXPECT_EQ(lineStarting("New cards"),
              "New cards: 2 never graded, 2 of them to begin today (10 a day, 1 begun today)");
    EXPECT_EQ(lineStarting("BOX"),
              "BOX                    1       2       3       4       5       6");
    EXPECT_EQ(lines[lines.size() - 6],
              "ref to verse           0       2       0       0       0       0");
    EXPECT_EQ(lines[lines.size() - 5],
              "verse to ref           1       0       0       0       0       0");
    EXPECT_EQ(lineStarting("PACK"),
              "PACK                                CARDS    NEW    DUE  ASKED CORRECT");
    EXPECT_EQ(lineStarting("ROMANS.PAK"),
              "ROMANS.PAK                              3      1      1      3     67%");
    EXPECT_EQ(lineStarting("..."),
              ".../that/goes/on/and/on/PSALMS.PAK      2      2      0      0       -");
}

// Columns line up by what a terminal shows: a wide character takes two columns, a combining
// mark none, and a pack name is shortened by whole characters.
TEST(StatsReportTest, ReferencesAndPackNamesInAnyScriptKeepTheColumnsInLine) {
    const std::string references[] = {"JOHN 3:16",      "Иоанна 3:16",    "요한복음 3:16",
                                      "約翰福音 11:35", "Cafe\u0301 1:1", "ヨハネ 3:16"};
    std::vector<StatsRow> rows;
    for (const std::string& reference : references) rows.push_back({reference, {}});
    const std::vector<std::string> lines =
        linesOf(statsTable(rows, kDay, review::leitnerSchedule()));
    ASSERT_EQ(lines.size(), rows.size() + 2);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string& row = lines[k + 1];
        EXPECT_EQ(row.substr(0, row.find("0/0")),
                  references[k] + std::string(16 - width(references[k]), ' '))
            << row;
        EXPECT_EQ(width(row), width(lines[1])) << row;
    }

    const std::vector<PackCards> packs = {{"/가/나/다/요한복음요한복음요한복음.PKU", {}},
                                          {"/a/요한복음요한복음요한복음요한복음.PKU", {}}};
    const std::vector<std::string> summary =
        linesOf(statsSummary({}, packs, kDay, 10, review::leitnerSchedule(), ""));
    const std::string shortened[] = {"...다/요한복음요한복음요한복음.PKU",   // 34 columns
                                     "...음요한복음요한복음요한복음.PKU "};  // 33 and a space
    for (const std::string& name : shortened) {
        const auto line = std::find_if(summary.begin(), summary.end(),
                                       [&](const std::string& l) { return l.rfind(name, 0) == 0; });
        ASSERT_NE(line, summary.end()) << name;
        EXPECT_EQ(width(*line), width(summary[summary.size() - 3])) << *line;  // PACK ...
    }
}

// A damaged reference, wider than the 15 columns a pack allows, is cut to them by whole
// characters, so that its row keeps the table's columns and 80 at most.
TEST(StatsReportTest, AReferenceWiderThanItsColumnIsCutToIt) {
    const struct {
        std::string reference, shown;
    } cases[] = {
        {std::string(16, 'A'), "AAAAAAAAAAAA... "},
        {"AB語語語語語語語", "AB語語語語語... "},
        {"A語語語語語語語語", "A語語語語語...  "},  // the sixth would reach column 13
        {"E<0x1b>]0;PWNED<0x07>", "E<0x1b>]0;PW... "},
        {std::string(15, 'A'), std::string(15, 'A') + " "},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines =
            linesOf(statsTable({{c.reference, {}}}, kDay, review::leitnerSchedule()));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], c.shown + "0/0        0/0        1/1   -           new") << c.reference;
    }
}

TEST(StatsReportTest, TheChartFitsEightyColumnsInEitherCharacterSet) {
    // Even indexes fall on kDay: 0, 2, 4 and 6, two of them correct, 50%. Odd ones fall on the day
    // before: 1, 3 and 5, one correct, 33%. Counting index 7 as well would make that 4 and 25%.
    std::vector<GradeMark> grades(8);
    for (std::size_t i = 0; i < grades.size(); ++i) {
        grades[i].day = kDay - static_cast<std::int64_t>(i % 2);
        grades[i].grade = i < 3 ? Grade::Correct : Grade::Missed;
        grades[i].lineage = i == 7 ? 1 : 0;  // not one of the cards reported
    }
    for (bool utf8 : {true, false}) {
        const std::string chart = dailyChart(grades, {true, false}, kDay, utf8);
        const std::vector<std::string> lines = linesOf(chart);
        for (const std::string& line : lines) EXPECT_LE(width(line), 80u) << line;
        EXPECT_EQ(lines.size(), 31u);
        // The days run downward, so the last line is that of kDay.
        EXPECT_EQ(lines.back().substr(0, 12), dayText(kDay) + "  ");
        EXPECT_NE(chart.find("    4  50%"), std::string::npos) << chart;  // the day itself
        EXPECT_NE(chart.find("    3  33%"), std::string::npos) << chart;  // the day before
        // The number sign may appear only in the chart without UTF-8, so neither its headings nor
        // its bars may use it in the other.
        EXPECT_EQ(chart.find("#") != std::string::npos, !utf8);
    }
}

// Under FSRS the table shows each direction's predicted recall today and stability in days,
// its columns in line whatever the script of the reference, within 80 columns.
TEST(StatsReportTest, UnderFsrsEachCardsRecallAndStability) {
    const Schedule fsrs;
    const Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;
    CardHistory young, old;
    young.grade(R, GradeKind::Drill, Grade::Missed, kDay - 1, &fsrs.model);
    for (int day : {-400, -390, -360, -300, -200})
        for (Direction d : {R, V})
            old.grade(d, GradeKind::Drill, Grade::Correct, kDay + day, &fsrs.model);
    const std::vector<StatsRow> rows = {
        {"JOHN 3:16", young}, {"요한복음 3:16", old}, {"Иоанна 3:16", {}}};
    const std::vector<std::string> lines = linesOf(statsTable(rows, kDay, fsrs));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              "REFERENCE       REF>VERSE           VERSE>REF           LAST ASKED  NEXT DUE");
    EXPECT_EQ(lines[1], "                ASKED  RECALL  DAYS  ASKED  RECALL  DAYS");
    // A miss yesterday: 0.2 days of stability, 77 % recall today, due now; the other way never
    // graded (due from today too).
    EXPECT_EQ(lines[2], "JOHN 3:16       1/0      77%   0.2  0/0        -     -  " +
                            dayText(kDay - 1) + "  now");
    const std::string& wide = lines[3];
    EXPECT_EQ(wide.substr(0, wide.find("5/5")), "요한복음 3:16   ");
    EXPECT_EQ(width(wide), width(lines[2]) + 7) << wide;  // a day in place of "now"
    EXPECT_EQ(lines[4], "Иоанна 3:16     0/0        -     -  0/0        -     -  -           new");
    for (const std::string& line : lines) EXPECT_LE(width(line), 80u) << line;
    // Stability of years is whole days.
    const double s = old.memoryIn(R).state().stability;
    ASSERT_GT(s, 100);
    EXPECT_NE(wide.find(std::to_string(static_cast<int>(std::lround(s))) + "  "), std::string::npos)
        << wide;

    // The summary's memory in place of the boxes.
    const std::vector<std::string> summary = linesOf(
        statsSummary({young, old, {}}, {{"A.PAK", {0, 1, 2}}}, kDay, 10, fsrs, "Schedule: FSRS"));
    EXPECT_EQ(summary[1], "Schedule: FSRS");
    const auto memory = std::find(summary.begin(), summary.end(),
                                  "MEMORY            GRADED  RECALL TODAY  STABILITY (MEDIAN)");
    ASSERT_NE(memory, summary.end());
    EXPECT_EQ(memory[1].substr(0, 24), "ref to verse           2");
    EXPECT_EQ(memory[2].substr(0, 24), "verse to ref           1");
    for (const std::string& line : summary) EXPECT_LE(width(line), 80u) << line;
}

// The reviews of the next 30 days, six to a row from today.
TEST(StatsReportTest, TheNextThirtyDaysSixToARow) {
    std::vector<double> expected(kForecastDays, 0.0);
    expected[0] = 12;
    expected[1] = 0.4;
    expected[2] = 2.25;
    expected[29] = 130.4;
    const std::vector<std::string> lines =
        linesOf(forecastChart(expected, *parseDay("2026-12-28"), Schedule{}));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Reviews expected in the next 30 days, by predicted recall (145 in all):");
    EXPECT_EQ(lines[1],
              "12-28    12  12-29   0.4  12-30   2.2  12-31     0  01-01     0  01-02     0");
    EXPECT_EQ(lines[5].substr(lines[5].size() - 13), "  01-26   130");
    for (const std::string& line : lines) EXPECT_LE(width(line), 80u) << line;
    EXPECT_EQ(linesOf(forecastChart(expected, kDay, review::leitnerSchedule()))[0],
              "Reviews in the next 30 days if every answer is right (145 in all):");
}

// The calendar of the year: 53 weeks as columns, Monday at the top, each day shaded by its
// grades against the most of any day; the months named over their first week.
TEST(StatsReportTest, TheCalendarOfTheYearWithinEightyColumns) {
    const std::int64_t today = *parseDay("2026-12-23");  // a Wednesday
    const std::vector<review::DayCount> days = {
        {today - 400, 9},  // before the year shown
        {*parseDay("2026-01-01"), 1},
        {*parseDay("2026-06-15"), 2},
        {today - 1, 3},
        {today, 8},
        {today + 1, 50},  // after it
    };
    for (bool utf8 : {false, true}) {
        const std::vector<std::string> lines = linesOf(reviewCalendar(days, today, utf8));
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[0], "Days with grades in the last year (4 days, 14 grades):");
        for (const std::string& line : lines) EXPECT_LE(width(line), 80u) << line;
        EXPECT_EQ(width(lines[2]), 4u + 53u);  // Monday: every week up to this one
        EXPECT_EQ(width(lines[8]), 4u + 52u);  // Sunday: this week's is still to come
        if (utf8) continue;
        // The first column's Monday is 2025-12-22; its month gives way to January's.
        EXPECT_EQ(lines[1].substr(0, 13), "     Jan Feb ") << lines[1];
        EXPECT_EQ(lines[2].substr(0, 4), "Mon ");
        EXPECT_EQ(lines[4].substr(0, 4), "Wed ");
        EXPECT_EQ(lines[4].back(), '#');                          // today, the most: 8 of 8
        EXPECT_EQ(lines[3].back(), '+');                          // yesterday, 3 of 8
        EXPECT_EQ(lines[5][4 + 1], '-');                          // 2026-01-01, a Thursday: 1 of 8
        EXPECT_EQ(lines[2].find_first_not_of('.', 4), 4u + 25u);  // 2026-06-15, Monday
        EXPECT_EQ(lines[2][4 + 25], '-');
        EXPECT_EQ(lines[9], "    . none  -+*# fewer to more grades; the last column is this week");
    }
}

}  // namespace
}  // namespace vk::packtool
