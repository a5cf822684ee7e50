#pragma once
// The grade history as the schedule needs it: every card's Leitner boxes by the fingerprint
// of its record, and where each fingerprint was last graded, so that a corrected card keeps
// its progress. Read a piece at a time: what is kept goes with the cards, not with the
// lines (but for grades out of time order, until they are taken). Pure but for
// readHistoryFile and LocalDays.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/card_identity.h"
#include "review/fsrs.h"
#include "review/schedule.h"

namespace vk::review {

// Turns a moment into its day: local days for the programs, any rule for tests.
using DayOf = std::function<std::int64_t(std::time_t)>;

// The local day of a moment, as days since 1970-01-01. Moments of one day in a row cost
// one look at the time zone: a history of a million grades has a few hundred days.
class LocalDays {
  public:
    std::int64_t operator()(std::time_t time);

  private:
    std::time_t from_ = 0, until_ = 0;  // moments known to fall on day_
    std::int64_t day_ = 0;
};

// The days of grades kept for grades(): the chart of the last 30 days needs no more.
inline constexpr int kRecentDays = 30;

// Where the bytes of a history come from: up to `count` bytes from `offset` into `into`,
// 0 at the end. Asked again from the start, for a history out of time order, it must give
// the bytes it gave before, as far as they went.
using ReadPiece = std::function<std::size_t(std::uint64_t offset, char* into, std::size_t count)>;

// One grade of the history, as the chart and the summary count them: a drill's or a
// retest's, not taken back.
struct GradeMark {
    std::time_t time = 0;
    std::int64_t day = 0;
    std::uint64_t fingerprint = 0;
    std::uint32_t lineage = 0;  // the card it counts for: one for a card and its corrections
    Direction direction = Direction::ReferenceToVerse;
    GradeKind kind = GradeKind::Drill;
    Grade grade = Grade::Missed;
};

// The grades given on one day, as the calendar of stats counts them.
struct DayCount {
    std::int64_t day = 0;
    std::uint32_t grades = 0;
};

// What a reading of the history keeps besides the boxes.
enum class HistoryGrades { Kept, Left };
struct HistoryReadOptions {
    // Kept: the grades of the last kRecentDays days of the history for grades(), and the count
    // of every day's for days() (a chart and a calendar need them, the schedule does not).
    HistoryGrades grades = HistoryGrades::Kept;
    // FSRS's memory of each card replayed with this model; the boxes alone without one.
    const fsrs::Model* memoryModel = nullptr;
    // Every card's reviews as FSRS takes them, for reviews() (the fit needs them).
    bool reviews = false;
};

class ReviewHistory {
  public:
    using Grades = HistoryGrades;
    using Options = HistoryReadOptions;
    // Reads the text of a history file: the grades given on or before `lastDay`, in the
    // order they were given (the file's order, unless a history put together from two
    // machines is not in time order). Damaged lines are skipped and counted; so is a line
    // of more than a mebibyte, which no program writes. A relearning answer leaves the
    // boxes as they are and is a review on the same day to FSRS, and an undo takes back the
    // grade it names: the card is then as if that grade had never been given (a card whose
    // every grade was taken back is new).
    static ReviewHistory read(std::string_view text, std::int64_t lastDay, const DayOf& dayOf,
                              const Options& options = {});
    // The same read a piece at a time. What `readPiece` throws passes through.
    static ReviewHistory read(const ReadPiece& readPiece, std::int64_t lastDay, const DayOf& dayOf,
                              const Options& options = {});

    // The history of a card: that of its record's fingerprint; when that has no grade,
    // that of the fingerprint last graded at the same pack path and card number with the
    // same reference (UTF-8, blanks at either end left out), so that a corrected card goes
    // on where it was. A changed reference or another number starts afresh.
    struct Found {
        CardHistory history;
        std::optional<std::uint32_t> lineage;  // nothing for a card never graded
    };
    Found of(std::uint64_t fingerprint, const std::string& packPath, std::int64_t card,
             std::string_view reference) const;
    // The history of a card known as records/card_identity.h knows it, found at `packPath`,
    // card number `card`.
    Found of(const CardIdentity& identity, const std::string& packPath, std::int64_t card) const;

    // In time order, the grades of the last kRecentDays days up to the latest one taken.
    const std::vector<GradeMark>& grades() const { return grades_; }
    // Every day with grades that count for the schedule, in order, with their number.
    const std::vector<DayCount>& days() const { return days_; }
    // Each card's reviews in each direction that has any, in the order given (a corrected
    // card's go on from the card it was). Only when asked for.
    std::vector<fsrs::CardReviews> reviews() const;
    // The numbers (from 1) of the lines that are neither a grade, the header nor blank.
    const std::vector<std::size_t>& damagedLines() const { return damagedLines_; }

  private:
    struct Reading;  // the reading of one history into this one
    struct Lineage {
        CardHistory history;
        std::uint32_t id = 0;
    };
    // 64-bit keys (fingerprints, and the places cards were graded at) to their numbers:
    // open addressing, a few probes in one array where a node-based map would chase a
    // pointer for every line of the history, and memory in proportion to the keys.
    class KeyIndex {
      public:
        // The number of `key`, given `next` if it had none yet; and whether it did.
        std::pair<std::uint32_t, bool> insert(std::uint64_t key, std::uint32_t next);
        std::optional<std::uint32_t> find(std::uint64_t key) const;

      private:
        std::size_t home(std::uint64_t key) const;
        void grow();
        std::vector<std::uint64_t> keys_;
        std::vector<std::uint32_t> places_;  // kNone where no key is
        std::size_t used_ = 0;
        int shift_ = 64;  // of a key's hash to its home: 64 less the table size's bits
    };
    struct SlotKey {
        std::uint32_t pack;
        std::int64_t card;
        bool operator==(const SlotKey&) const = default;
    };
    struct SlotHash {
        std::size_t operator()(const SlotKey& k) const {
            return std::hash<std::int64_t>()(k.card) * 1000003u ^ k.pack;
        }
    };
    struct LastGraded {
        std::uint64_t fingerprint = 0;
        std::string reference;  // trimmed, as written (escaped)
    };
    KeyIndex index_;              // fingerprints to their places in cards_
    std::vector<Lineage> cards_;  // one for each fingerprint graded, by its place
    std::vector<std::array<fsrs::CardReviews, 2>> reviews_;  // by place, when kept
    std::unordered_map<std::string, std::uint32_t> packs_;   // escaped path to its number
    std::unordered_map<SlotKey, LastGraded, SlotHash> lastGraded_;
    std::vector<GradeMark> grades_;
    std::vector<DayCount> days_;
    std::vector<std::size_t> damagedLines_;
};

// Reads the history file at `path` with ReviewHistory::read, a piece at a time (a pipe,
// which cannot be read twice, whole). One that cannot be read, or is not what its source
// allows, gives nothing and the reason.
struct HistoryFileRead {
    std::optional<ReviewHistory> history;
    std::string failure;  // the system's words, when `history` is empty
};
// Kept: the history the programs keep (historyPath of platform/history_file.h). One that does
// not exist yet holds no grades; it is read only as the program writes it, a regular file
// not reached through a link (a pipe there would hold the reader up for ever, a link to a
// device feed it without end). Named: a history the user named, which must exist; links
// are followed and a pipe is read.
enum class HistorySource { Kept, Named };
// The boxes alone, from the history kept: its grades() are left empty.
HistoryFileRead readHistoryFile(const std::string& path, std::int64_t lastDay, const DayOf& dayOf);
// The same as `options` ask. `betweenPieces` runs before each piece is read: the program
// serves F1 and the quit signals there while a long history is read.
HistoryFileRead readHistoryFile(const std::string& path, std::int64_t lastDay, const DayOf& dayOf,
                                const ReviewHistory::Options& options, HistorySource source,
                                const std::function<void()>& betweenPieces = {});

}  // namespace vk::review
