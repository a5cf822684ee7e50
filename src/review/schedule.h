#pragma once
// Spaced review by Leitner boxes, one box per card and direction, from the grade history.
// Pure: days are numbers (days since 1970-01-01 in local time).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/grade.h"
#include "formats/grade_history.h"

namespace vk::review {

inline constexpr int kBoxes = 6;

// Days until a card of box 1..6 is due again: 1, 2, 4, 8, 16, 32.
constexpr int intervalDays(int box) {
    return 1 << (box - 1);
}

// Whether a grade of the history moves the schedule: a drill's or a retest's. A relearning
// answer of today's review follows the day's first answer, which alone counts; an undo is
// applied by the reader of the history, which knows the grade it takes back.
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
    std::array<Leitner, 2> directions;     // indexed by Direction
    std::optional<std::int64_t> firstDay;  // of the first grade in either direction

    const Leitner& in(Direction d) const { return directions[static_cast<int>(d)]; }
    Leitner& in(Direction d) { return directions[static_cast<int>(d)]; }
    bool everGraded() const { return firstDay.has_value(); }
    void grade(Direction direction, GradeKind kind, Grade given, std::int64_t day);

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
};

// The day a card is due in one direction: by its box there. A direction never graded, of a
// card graded the other way, starts the day after the card's first grade, as a sibling card
// does: its question is no easy credit minutes after the other direction showed the whole
// card. Nothing for a card never graded.
std::optional<std::int64_t> dueDayIn(const CardHistory& card, Direction direction);

// Whether a card is due in one direction: its due day there has come, or it was never
// graded that way (and was not first graded on `today`).
Dueness dueIn(const CardHistory& card, Direction direction, std::int64_t today);

// Whether a card is due on `today` in the directions chosen. Under Both, a card is due
// when it is due in a direction it has been graded in, or was never graded at all.
Dueness dueOn(const CardHistory& card, Directions directions, std::int64_t today);

// The cards to keep when at most `max` of the due ones may be: the most overdue, ties
// going to the earlier card, returned in their original order.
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

}  // namespace vk::review
