#pragma once
// The schedule as versekit-pack reports it: the one the program drills by (review/), under
// the names due and stats use, and the stats report. Pure.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "review/daily_review.h"
#include "review/forecast.h"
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
using review::Schedule;

// The stats report: a summary of the day, each card on request, the reviews expected in the
// next 30 days, the last 30 days as a bar chart and the last year as a calendar, all within 80
// columns (the charts in block characters when `utf8`, otherwise ASCII).
struct StatsRow {
    std::string reference;  // UTF-8, trailing spaces trimmed
    CardHistory history;
};
// Under FSRS each direction's predicted recall today and stability, under the boxes each
// direction's box; the tallies, the last day asked and the next due day under either.
std::string statsTable(const std::vector<StatsRow>& rows, std::int64_t today,
                       const Schedule& schedule);

struct PackCards {
    std::string name;                // as given on the command line
    std::vector<std::size_t> cards;  // its distinct cards, as places among all the cards
};
// `scheduleNote`, a line that names the schedule and its parameters, follows the first.
std::string statsSummary(const std::vector<CardHistory>& cards, const std::vector<PackCards>& packs,
                         std::int64_t today, std::size_t newPerDay, const Schedule& schedule,
                         const std::string& scheduleNote);

// The grades of the marks whose lineage is `counted`, day by day.
std::string dailyChart(const std::vector<GradeMark>& grades, const std::vector<bool>& counted,
                       std::int64_t today, bool utf8);

// The days of the forecast, from today.
inline constexpr int kForecastDays = 30;
// review::expectedReviews of the cards, six days to a row.
std::string forecastChart(const std::vector<double>& expected, std::int64_t today,
                          const Schedule& schedule);

// The days with grades of the year up to `today`, as a calendar of 53 weeks, a column each
// (Monday at the top), shaded by each day's grades against the most of any day.
std::string reviewCalendar(const std::vector<review::DayCount>& days, std::int64_t today,
                           bool utf8);

}  // namespace vk::packtool
