#pragma once
// The schedule as versekit-pack reports it: the one the program drills by (review/), under
// the names due and stats use, and the stats report. Pure.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "review/daily_review.h"
#include "review/history_reader.h"
#include "review/schedule.h"

namespace vk::packtool {

using review::CardHistory;
using review::dayText;
using review::Directions;
using review::Dueness;
using review::dueOn;
using review::GradeMark;
using review::intervalDays;
using review::kBoxes;
using review::Leitner;
using review::mostOverdue;
using review::parseDay;

// The stats report: a summary of the day, each card on request, and the last 30 days as
// a bar chart, all within 80 columns (the chart in block characters when `utf8`,
// otherwise ASCII).
struct StatsRow {
    std::string reference;  // UTF-8, trailing spaces trimmed
    CardHistory history;
};
std::string statsTable(const std::vector<StatsRow>& rows, std::int64_t today);

struct PackCards {
    std::string name;                // as given on the command line
    std::vector<std::size_t> cards;  // its distinct cards, as places among all the cards
};
std::string statsSummary(const std::vector<CardHistory>& cards, const std::vector<PackCards>& packs,
                         std::int64_t today, std::size_t newPerDay);

// The grades of the marks whose lineage is `counted`, day by day.
std::string dailyChart(const std::vector<GradeMark>& grades, const std::vector<bool>& counted,
                       std::int64_t today, bool utf8);

}  // namespace vk::packtool
