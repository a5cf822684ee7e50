#pragma once
// Spaced review of each card and direction from the grade history: by FSRS-6's model of the
// card's memory (review/fsrs.h), or by Leitner boxes. Pure: days are numbers (days since
// 1970-01-01 in local time).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/grade.h"
#include "formats/grade_history.h"
#include "review/fsrs.h"

namespace vk::review {

enum class ScheduleKind { Fsrs, Leitner };

// How the cards are scheduled. Under FSRS a direction is due on its last review's day and the
// interval FSRS's scheduler gives it for the retention (rounded to whole days, at least one):
// the day its predicted recall falls to the retention, as near as whole days come. Under
// Leitner's boxes, on its box's day.
struct Schedule {
    ScheduleKind kind = ScheduleKind::Fsrs;
    double retention = fsrs::kDefaultRetention;
    fsrs::Model model{};

    bool fsrs() const { return kind == ScheduleKind::Fsrs; }
    // The model the history's fold replays the cards' memories with; none for boxes alone.
    const fsrs::Model* memoryModel() const { return fsrs() ? &model : nullptr; }
};

// Leitner's boxes, for what only they need.
Schedule leitnerSchedule();

inline constexpr int kBoxes = 6;

// Days until a card of box 1..6 is due again: 1, 2, 4, 8, 16, 32.
constexpr int intervalDays(int box) {
    return 1 << (box - 1);
}

// Whether a grade of the history moves the schedule: a drill's or a retest's. A relearning
// answer of today's review follows the day's first answer, which alone counts for the boxes
// and for the new cards of a day (FSRS takes it as a review on the same day: see
// CardHistory::grade); an undo is applied by the reader of the history, which knows the grade
// it takes back.
bool countsForSchedule(GradeKind kind, Grade given);

// One card in one direction.
struct Leitner {
    int box = 1;
    std::optional<std::int64_t> boxDay;   // the day the box was last set; due from then on
    std::optional<std::int64_t> lastDay;  // the day of the latest grade, practice included
    int asked = 0;
    int correct = 0;

    // A drill's correct on a due card moves it one box up; before it is due it is practice
    // and changes neither the box nor the due day. A miss (drill or retest) puts it back in
    // box 1 from that day, due or not; a retest's correct keeps the box from that day. A
    // grade that does not count for the schedule changes nothing.
    void grade(GradeKind kind, Grade given, std::int64_t day);
    // Nothing for a direction never graded (which is due at once).
    std::optional<std::int64_t> dueDay() const;
    bool graded() const { return asked > 0; }
    bool dueOn(std::int64_t day) const;

    bool operator==(const Leitner&) const = default;
};

struct CardHistory {
    std::array<Leitner, 2> directions;         // indexed by Direction; kept under either schedule,
                                               // for the tallies of asked and correct
    std::array<fsrs::CardMemory, 2> memories;  // FSRS's, when the fold replays them
    std::optional<std::int64_t> firstDay;      // of the first grade in either direction

    const Leitner& in(Direction d) const { return directions[static_cast<int>(d)]; }
    Leitner& in(Direction d) { return directions[static_cast<int>(d)]; }
    const fsrs::CardMemory& memoryIn(Direction d) const { return memories[static_cast<int>(d)]; }
    fsrs::CardMemory& memoryIn(Direction d) { return memories[static_cast<int>(d)]; }
    bool everGraded() const { return firstDay.has_value(); }
    // A drill's and a retest's grade move the boxes, and with `model` FSRS's memory. A
    // relearning answer, given in the review after a miss on the same day, is a review on the
    // same day to FSRS (its short-term rule) and nothing to the boxes; one of a direction never
    // graded (which no program writes) is nothing. Whether the grade was a review of FSRS's,
    // with a model or without.
    bool grade(Direction direction, GradeKind kind, Grade given, std::int64_t day,
               const fsrs::Model* model = nullptr);

    bool operator==(const CardHistory&) const = default;
};

inline constexpr std::array<Direction, 2> kDirections = {Direction::ReferenceToVerse,
                                                         Direction::VerseToReference};

// The directions a review asks (versekit --review --direction) or versekit-pack due writes a
// pack for.
enum class Directions { ReferenceToVerse, VerseToReference, Both };

constexpr bool takes(Directions directions, Direction d) {
    return directions == Directions::Both ||
           (directions == Directions::ReferenceToVerse) == (d == Direction::ReferenceToVerse);
}

struct Dueness {
    bool due = false;
    std::int64_t overdueDays = 0;  // days past the due day; 0 for a direction never graded
    // FSRS's predicted recall on the day; 1 under the boxes, for a direction never graded and
    // for a new card, which have nothing to lose yet.
    double recall = 1;
};

// The day a card is due in one direction: by its memory there under FSRS, by its box under
// Leitner. A direction never graded, of a card graded the other way, starts the day after the
// card's first grade, as a sibling card does: its question is no easy credit minutes after
// the other direction showed the whole card. Nothing for a card never graded.
std::optional<std::int64_t> dueDayIn(const CardHistory& card, Direction direction,
                                     const Schedule& schedule);

// Whether a card is due in one direction: its due day there has come, or it was never
// graded that way (and was not first graded on `today`).
Dueness dueIn(const CardHistory& card, Direction direction, std::int64_t today,
              const Schedule& schedule);

// Whether a card is due on `today` in the directions chosen. Under Both, a card is due
// when it is due in a direction it has been graded in, or was never graded at all.
Dueness dueOn(const CardHistory& card, Directions directions, std::int64_t today,
              const Schedule& schedule);

// The cards to keep when at most `max` of the due ones may be: the lowest predicted recall
// first (under FSRS), then the most overdue, ties going to the earlier card, returned in
// their original order.
std::vector<std::size_t> mostOverdue(const std::vector<Dueness>& cards, std::size_t max);

// New cards are cards never graded in either direction; at most `perDay` of them are
// begun on one day, those first graded that day (`begunToday`) included.
std::size_t newCardsLeft(std::size_t perDay, std::size_t begunToday);

// "YYYY-MM-DD" as a day, and back.
std::optional<std::int64_t> parseDay(const std::string& text);
std::string dayText(std::int64_t day);

// The number of new cards a day on the command line: decimal digits alone, 0 for none; a
// number past std::size_t reads as the largest. Nothing for anything else.
std::optional<std::size_t> parseNewCardCount(std::string_view text);

// A retention on the command line: a decimal fraction from fsrs::kMinRetention to
// kMaxRetention ("0.9", "0.85", ".95"), nothing for anything else (a percent, an exponent, a
// sign, blanks).
std::optional<double> parseRetention(std::string_view text);
// "fsrs" or "leitner".
std::optional<ScheduleKind> parseScheduleKind(std::string_view text);

}  // namespace vk::review
