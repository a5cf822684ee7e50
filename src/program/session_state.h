#pragma once
// All run-time data of the program in one record; fullReset discards all of it at once.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/grade.h"
#include "platform/record_file.h"
#include "program/entry.h"
#include "records/pack_kind.h"
#include "screen/cell_screen.h"

namespace vk {

// Stored as the numbers the system has always used; any value but 1 and 2 means Drill.
enum class SessionMode : std::int16_t { None = 0, Print = 1, Retest = 2, Drill = 120 };

enum class CardStatus : std::int16_t {
    NotAsked = 0,
    Known = 1,
    Missed = 2,
    MissedAgain = 3,
    Relearned = 4,
};

enum class ErrorHandler { None, Global, PrinterCheck };

struct MissedEntry {
    int card = 0;                                // the card it was collected from
    std::string reference;                       // 15 characters as stored
    std::array<std::string, kVerseLines> lines;  // 71 characters each, separator first
};

struct MissedList {
    std::vector<MissedEntry> entries;  // entry i in slot i - 1
    int missedCount = 0;
    int missedLeft = 0;
};

// Today's review, the direction under way: a card missed there is asked again after a few
// other answers (drill/missed.h), until it is answered right.
struct Relearning {
    struct Waiting {
        int card = 0;
        int from = 0;  // its turn comes once this many answers were given
    };
    std::vector<Waiting> waiting;  // in the order their turns come
    int answers = 0;               // given in the direction, first and relearning ones
    bool asking = false;           // the card on screen is one asked again

    bool operator==(const Relearning&) const = default;
};

// Where a card of today's review came from: the grades it is given count for that card.
struct CardOrigin {
    std::string pack;  // the pack's absolute path
    std::int64_t card = 0;
    std::string name;  // the pack's file name as the folder lists it, shown beside the card
};

struct SessionState {
    SessionMode sessionMode = SessionMode::None;
    std::string printerCheckText;
    ErrorHandler handler = ErrorHandler::None;

    // The loaded pack.
    std::string packName;
    PackKind packKind = PackKind::Classic;
    int cardCount = 0;
    bool cardArraysExist = false;
    // Slots 0 to the capacity of packs/pack_record.h while the arrays exist. A Unicode pack's
    // texts are UTF-8, each filled to its columns (15, and 70 after the separator) as a
    // classic one is to its characters (packs/card_text.h).
    std::vector<std::string> cardRef;
    std::vector<std::array<std::string, kVerseLines>> cardLine;
    // A Unicode pack's records as read, slot by slot: what the grade history's fingerprints
    // are taken over. Empty for a classic pack, whose texts are its records.
    std::vector<std::string> cardRecord;
    std::optional<RecordFile> packFile;

    // The drill and the retest.
    std::vector<CardStatus> refToVerseMark;
    std::vector<CardStatus> verseToRefMark;
    MissedList missedRefToVerse;
    MissedList missedVerseToRef;
    Direction drillMode = Direction::ReferenceToVerse;
    std::array<int, 2> remainingCount{};
    int drawnCard = 0;
    int drawnEntry = 0;
    int askedCount = 0;
    int correctCount = 0;
    int scorePercent = 0;
    long drawAttempts = 0;  // for measurement only

    // Today's review: the card arrays hold its cards, taken from several packs.
    std::vector<CardOrigin> cardOrigin;   // slot i: card i's pack and number; empty otherwise
    std::array<bool, 2> reviewPending{};  // directions whose drill is still to come
    // Slot i: whether card i was never graded in each direction, until the review first
    // showed it whole there.
    std::vector<std::array<bool, 2>> unseen;
    Relearning relearning;
    std::vector<std::string> notice;  // why there is no review, or what it left out (UTF-8)
    Entry afterNotice = Entry::MainMenuWait;

    // The printout.
    int printCounter = 0;

    // The pack editor.
    std::string editPackName;
    PackKind editPackKind = PackKind::Classic;
    std::optional<RecordFile> editPackFile;
    std::int64_t editCardCount = 0;  // a pack file may hold more records than an int counts
    std::int64_t currentCard = 0;
    // 1 is the reference, 2..7 the verse lines; UTF-8 filled to columns in a Unicode pack.
    std::array<std::string, 8> cardLines{};
    // The card's record as it was read (empty for a new card) and which of cardLines the user
    // typed: every line not typed is written back as the record holds it, byte for byte.
    std::string editRecord;
    std::array<bool, 8> typedLines{};

    std::vector<CardStatus>& marks(Direction mode) {
        return mode == Direction::ReferenceToVerse ? refToVerseMark : verseToRefMark;
    }
    MissedList& missed(Direction mode) {
        return mode == Direction::ReferenceToVerse ? missedRefToVerse : missedVerseToRef;
    }
    bool isRetest() const { return sessionMode == SessionMode::Retest; }
    // Today's review, as opposed to the drill of a pack or the retest that may follow it.
    bool isReview() const { return !isRetest() && !cardOrigin.empty(); }
    // How the loaded pack's texts are written on the screen.
    TextForm cardTextForm() const {
        return packKind == PackKind::Unicode ? TextForm::Utf8 : TextForm::CodePage437;
    }
};

}  // namespace vk
