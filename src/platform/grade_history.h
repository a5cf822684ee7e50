#pragma once
// The grade history: one tab-separated line per grade of a drill or a retest, appended by
// the program and read by versekit-pack to schedule reviews. Pure formatting and parsing.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vk {

inline constexpr std::string_view kHistoryHeader =
    "time\tpack\tcard\tfingerprint\treference\tdirection\tkind\tgrade";

enum class GradeDirection { ReferenceToVerse, VerseToReference };
enum class GradeKind { Drill, Retest };

struct GradeEvent {
    std::time_t time = 0;   // seconds since the epoch, written in UTC
    std::string pack;       // the pack's absolute path
    std::int64_t card = 0;  // the card's number in the pack file
    std::uint64_t fingerprint = 0;
    std::string reference;  // UTF-8, trailing spaces trimmed
    GradeDirection direction = GradeDirection::ReferenceToVerse;
    GradeKind kind = GradeKind::Drill;
    bool correct = false;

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
bool isHistoryHeader(std::string_view line);

// "YYYY-MM-DDTHH:MM:SSZ" and back; nothing for a text that is not such a time.
std::string utcTimestamp(std::time_t time);
std::optional<std::time_t> parseUtcTimestamp(std::string_view text);

}  // namespace vk
