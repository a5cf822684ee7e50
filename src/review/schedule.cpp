/*
 * Folds graded answers into each card's record and works out which cards are due.
 * CardHistory::grade takes the answers in day order and passes them to the Leitner boxes and, when
 * given a model, to FSRS's memory. dueDayIn then reads one of the two by the schedule's kind,
 * dueIn adds days overdue and predicted recall, dueOn joins the directions asked, and mostOverdue
 * cuts the list to a limit. The parsers further down return nothing for text they do not accept.
 */
#include "review/schedule.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vk::review {

Schedule leitnerSchedule() {
    return {.kind = ScheduleKind::Leitner};
}

bool countsForSchedule(GradeKind kind, Grade given) {
    // An instant review is never in the history; were one there, it would count for nothing,
    // as in the drill.
    return given != Grade::InstantReview && (kind == GradeKind::Drill || kind == GradeKind::Retest);
}

void Leitner::grade(GradeKind kind, Grade given, std::int64_t day) {
    if (!countsForSchedule(kind, given)) return;
    // Read before the box or its day changes. A direction never graded is due, so a first correct
    // drill on day 100 gives box 2, due on 102; a correct one on 101 leaves that alone, and one on
    // 102 gives box 3, due on 106.
    const bool wasDue = dueOn(day);
    ++asked;
    lastDay = day;
    if (given == Grade::Missed) {
        box = 1;
        boxDay = day;
        return;
    }
    ++correct;
    // The interval starts again at its old length: box 3 retested on day 110 is due on 114.
    if (kind == GradeKind::Retest) {
        boxDay = day;
        return;
    }
    // Drilling a card again before its day, or twice on one day, proves nothing new.
    if (!wasDue) return;
    box = std::min(box + 1, kBoxes);
    boxDay = day;
}

std::optional<std::int64_t> Leitner::dueDay() const {
    if (!boxDay) return std::nullopt;
    return *boxDay + intervalDays(box);
}

bool Leitner::dueOn(std::int64_t day) const {
    const auto due = dueDay();
    return !due || *due <= day;
}

bool CardHistory::grade(Direction direction, GradeKind kind, Grade given, std::int64_t day,
                        const fsrs::Model* model) {
    const auto rating = fsrs::ratingOf(given);
    const bool counts = countsForSchedule(kind, given);
    const bool review =
        rating && (counts || (kind == GradeKind::Relearn && in(direction).graded()));
    if (review && model) memoryIn(direction).review(*model, day, *rating);
    // A relearning answer ends here, after the memory has had it, so it never sets firstDay or
    // makes a direction graded.
    if (!counts) return review;
    if (!firstDay) firstDay = day;
    in(direction).grade(kind, given, day);
    return review;
}

std::optional<std::int64_t> dueDayIn(const CardHistory& card, Direction direction,
                                     const Schedule& schedule) {
    if (schedule.fsrs()) {
        // A memory with no reviews falls through to the rule on firstDay; the box's day is not
        // used in its place, even where the direction has one.
        if (const fsrs::CardMemory& memory = card.memoryIn(direction); memory.reviewed())
            return memory.dueDay(schedule.model, schedule.retention);
    } else if (const auto due = card.in(direction).dueDay()) {
        return due;
    }
    if (card.firstDay) return *card.firstDay + 1;
    return std::nullopt;
}

Dueness dueIn(const CardHistory& card, Direction direction, std::int64_t today,
              const Schedule& schedule) {
    const auto due = dueDayIn(card, direction, schedule);
    if (!due) return {true, 0};
    if (*due > today) return {};
    const fsrs::CardMemory& memory = card.memoryIn(direction);
    const double recall =
        schedule.fsrs() && memory.reviewed() ? memory.recallOn(schedule.model, today) : 1.0;
    // A direction never graded has only a starting day, not a missed one, so it counts as 0 days
    // overdue however long ago that day was.
    return {true, card.in(direction).graded() ? fsrs::elapsedDays(*due, today) : 0, recall};
}

Dueness dueOn(const CardHistory& card, Directions directions, std::int64_t today,
              const Schedule& schedule) {
    if (directions == Directions::ReferenceToVerse)
        return dueIn(card, Direction::ReferenceToVerse, today, schedule);
    if (directions == Directions::VerseToReference)
        return dueIn(card, Direction::VerseToReference, today, schedule);
    if (!card.everGraded()) return {true, 0};
    // Starts from 0 days and recall 1, which any due direction can only worsen. The two figures
    // may come from different directions: 3 days at 0.8 and 1 day at 0.7 give 3 days at 0.7.
    Dueness result;
    for (Direction d : kDirections) {
        if (!card.in(d).graded()) continue;  // a direction never drilled does not make it due
        const Dueness one = dueIn(card, d, today, schedule);
        if (one.due)
            result = {true, std::max(result.overdueDays, one.overdueDays),
                      std::min(result.recall, one.recall)};
    }
    return result;
}

std::vector<std::size_t> mostOverdue(const std::vector<Dueness>& cards, std::size_t max) {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i].due) due.push_back(i);
    if (due.size() <= max) return due;
    // The indices go in ascending, so a stable sort leaves ties to the earlier card. Under the
    // boxes every recall is 1 and the days alone decide.
    std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        if (cards[a].recall != cards[b].recall) return cards[a].recall < cards[b].recall;
        return cards[a].overdueDays > cards[b].overdueDays;
    });
    due.resize(max);
    // Sorting the indices restores the cards' order: recalls 0.8, 0.9 and 0.7 with a max of 2 pick
    // 2 and 0, returned as 0 and 2.
    std::sort(due.begin(), due.end());
    return due;
}

std::size_t newCardsLeft(std::size_t perDay, std::size_t begunToday) {
    // Compared first because the unsigned difference would wrap: 5 a day with 7 begun gives 0.
    return perDay > begunToday ? perDay - begunToday : 0;
}

std::optional<std::int64_t> parseDay(const std::string& text) {
    // Midnight makes the time a whole multiple of 86400, so the division is exact for days before
    // 1970 too.
    const auto time = parseUtcTimestamp(text + "T00:00:00Z");
    if (!time) return std::nullopt;
    return *time / 86400;
}

std::string dayText(std::int64_t day) {
    const CivilDate date = civilFromDays(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year),
                  date.month, date.day);
    return text;
}

std::optional<std::size_t> parseNewCardCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t value = 0;
    bool past = false;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::size_t>(c - '0');
        // Tested before multiplying, so value never overflows. The loop still runs on, since a
        // later character that is no digit must reject the whole text.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) past = true;
        if (!past) value = value * 10 + digit;
    }
    return past ? std::numeric_limits<std::size_t>::max() : value;
}

std::optional<double> parseRetention(std::string_view text) {
    // Digits, one period and digits: at most one before it ("0.9", ".9"), some after it, so
    // that "1e-1", "0x1p-1", "90%" and the like are words, not numbers.
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point > 1 || point + 1 == text.size()) return {};
    const std::string_view whole = text.substr(0, point), fraction = text.substr(point + 1);
    // Twelve digits stay below 10^12, which both the integer and the double hold exactly.
    if (fraction.size() > 12) return {};
    double value = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return {};
        value = c - '0';
    }
    double scale = 1;
    std::int64_t digits = 0;
    for (char c : fraction) {
        if (c < '0' || c > '9') return {};
        digits = digits * 10 + (c - '0');
        scale *= 10;
    }
    // The digits are divided once as a whole number, 85 / 100 for "0.85", so rounding errors do
    // not add up digit by digit.
    value += static_cast<double>(digits) / scale;
    // The ends as typed are in: 0.70 and 0.99 are exactly what they say.
    constexpr double kSlack = 1e-12;
    if (value < fsrs::kMinRetention - kSlack || value > fsrs::kMaxRetention + kSlack) return {};
    // Takes the slack off again, so the caller gets a value within the limits.
    return std::clamp(value, fsrs::kMinRetention, fsrs::kMaxRetention);
}

std::optional<ScheduleKind> parseScheduleKind(std::string_view text) {
    if (text == "fsrs") return ScheduleKind::Fsrs;
    if (text == "leitner") return ScheduleKind::Leitner;
    return std::nullopt;
}

}  // namespace vk::review
