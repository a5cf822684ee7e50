#pragma once
// Spaced review by Leitner boxes, from the program's grade history. Pure: days are numbers
// (days since 1970-01-01 in local time), the history already read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/grade_history.h"

namespace vk::packtool {

inline constexpr int kBoxes = 6;

// Days until a card of box 1..6 is due again: 1, 2, 4, 8, 16, 32.
constexpr int intervalDays(int box) {
    return 1 << (box - 1);
}

// One card in one direction.
struct Leitner {
    int box = 1;
    std::optional<std::int64_t> lastDay;  // nothing: never graded in this direction
    int asked = 0;
    int correct = 0;

    // A drill's correct moves one box up, a miss (drill or retest) back to box 1, a
    // retest's correct keeps the box; every grade sets the day.
    void grade(GradeKind kind, Grade given, std::int64_t day);
    std::optional<std::int64_t> dueDay() const;
};

struct CardHistory {
    std::array<Leitner, 2> directions;  // indexed by Direction
    const Leitner& in(Direction d) const { return directions[static_cast<int>(d)]; }
    bool everGraded() const { return directions[0].lastDay || directions[1].lastDay; }
};

// Every card's history by fingerprint, from the grades given on or before `lastDay`, in
// the order they were given (a history put together from two machines may not be);
// `dayOf` turns a grade's time into its local day.
template <typename DayOf>
std::unordered_map<std::uint64_t, CardHistory> historiesUpTo(std::vector<GradeEvent> events,
                                                             std::int64_t lastDay, DayOf dayOf) {
    std::stable_sort(events.begin(), events.end(),
                     [](const GradeEvent& a, const GradeEvent& b) { return a.time < b.time; });
    std::unordered_map<std::uint64_t, CardHistory> cards;
    for (const GradeEvent& e : events) {
        const std::int64_t day = dayOf(e.time);
        if (day > lastDay) continue;
        cards[e.fingerprint].directions[static_cast<int>(e.direction)].grade(e.kind, e.grade, day);
    }
    return cards;
}

enum class Directions { ReferenceToVerse, VerseToReference, Both };

struct Dueness {
    bool due = false;
    std::int64_t overdueDays = 0;  // days past the due day; 0 for a card never graded
};

// Whether a card is due on `today` in the directions chosen. Under Both, a card is due
// when it is due in a direction it has been graded in, or was never graded at all.
Dueness dueOn(const CardHistory& card, Directions directions, std::int64_t today);

// The cards to write when at most `max` of the due ones may be: the most overdue, ties
// going to the earlier card, returned in their original order.
std::vector<std::size_t> mostOverdue(const std::vector<Dueness>& cards, std::size_t max);

// "YYYY-MM-DD" as a day, and back.
std::optional<std::int64_t> parseDay(const std::string& text);
std::string dayText(std::int64_t day);

// The stats report: one row per card, then the last 30 days as a bar chart that fits 80
// columns (block characters when `utf8`, otherwise ASCII).
struct StatsRow {
    std::string reference;  // UTF-8, trailing spaces trimmed
    CardHistory history;
};
std::string statsTable(const std::vector<StatsRow>& rows, std::int64_t today);
std::string dailyChart(const std::vector<GradeEvent>& events, std::int64_t today, bool utf8,
                       const std::function<std::int64_t(std::time_t)>& dayOf);

}  // namespace vk::packtool
