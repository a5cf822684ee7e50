#pragma once
// The grade history: one tab-separated line per grade of a drill or a retest, appended by
// the program and read by versekit-pack to schedule reviews. Pure formatting and parsing.
// The file is only ever appended to: a grade taken back stays, and a line after it cancels it.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/grade.h"

namespace vk {

inline constexpr std::string_view kHistoryHeader =
    "time\tpack\tcard\tfingerprint\treference\tdirection\tkind\tgrade";

// Drill and Retest grades make the schedule. Relearn: an answer of today's review to a card
// missed earlier in it, asked again until it is answered right; the day's first answer alone
// counts, so it leaves the schedule as it is. Undo: the grade of the line that has this
// line's time, pack, card, fingerprint, direction and grade is taken back.
enum class GradeKind { Drill, Retest, Relearn, Undo };

struct GradeEvent {
    std::time_t time = 0;   // seconds since the epoch, written in UTC; an undo's is its grade's
    std::string pack;       // the pack's absolute path
    std::int64_t card = 0;  // the card's number in the pack file
    std::uint64_t fingerprint = 0;
    std::string reference;  // UTF-8, trailing spaces trimmed
    Direction direction = Direction::ReferenceToVerse;
    GradeKind kind = GradeKind::Drill;
    Grade grade = Grade::Missed;  // Correct or Missed: an instant review is never kept

    bool operator==(const GradeEvent&) const = default;
};

// The 64-bit FNV-1a hash of a card's 441-byte record: a corrected card starts afresh.
std::uint64_t cardFingerprint(std::string_view record);

// One line of the file, ending in a newline; a backslash, tab or newline inside a field is
// written as \\, \t or \n.
std::string historyLine(const GradeEvent& event);

// A line without its newline. Nothing for a damaged line; the header is not a grade
// either, and `isHistoryHeader` tells the two apart.
std::optional<GradeEvent> parseHistoryLine(std::string_view line);

// The same line read in place, for readers of whole histories: the pack and the reference
// stay as written (escaped, their escapes checked), everything else is read. Allocates
// nothing; a line is a grade for it exactly when it is one for parseHistoryLine.
struct HistoryLineView {
    std::time_t time = 0;
    std::string_view pack;  // escaped
    std::int64_t card = 0;
    std::uint64_t fingerprint = 0;
    std::string_view reference;  // escaped
    Direction direction = Direction::ReferenceToVerse;
    GradeKind kind = GradeKind::Drill;
    Grade grade = Grade::Missed;
};
std::optional<HistoryLineView> viewHistoryLine(std::string_view line);
// A field of a view as the text it stands for.
std::string unescapeHistoryField(std::string_view escaped);
// A text as it is written in a field.
std::string escapeHistoryField(std::string_view text);
bool isHistoryHeader(std::string_view line);

// A whole history file: its grades in file order, and the numbers (from 1) of the lines
// that are neither a grade nor the header. Blank lines are skipped silently.
struct HistoryText {
    std::vector<GradeEvent> events;
    std::vector<std::size_t> damagedLines;
};
HistoryText readHistory(std::string_view text);

// Days since 1970-01-01 of a date of the Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);
struct CivilDate {
    std::int64_t year;
    unsigned month, day;
};
CivilDate civilFromDays(std::int64_t days);

// "YYYY-MM-DDTHH:MM:SSZ" and back; nothing for a text that is not such a time.
std::string utcTimestamp(std::time_t time);
std::optional<std::time_t> parseUtcTimestamp(std::string_view text);

}  // namespace vk
