// The stats report: the summary of the day and the chart, within 80 columns.
#include "packtool/schedule.h"

#include <gtest/gtest.h>

#include "text/unicode_text.h"

namespace vk::packtool {
namespace {

constexpr std::int64_t kDay = 20000;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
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
        EXPECT_EQ(lines.back().substr(0, 12), dayText(kDay) + "  ");
        EXPECT_NE(chart.find("    4  50%"), std::string::npos) << chart;  // the day itself
        EXPECT_NE(chart.find("    3  33%"), std::string::npos) << chart;  // the day before
        EXPECT_EQ(chart.find("#") != std::string::npos, !utf8);
    }
}

}  // namespace
}  // namespace vk::packtool
