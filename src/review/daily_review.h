#pragma once
// Today's review: the cards due in each direction and the day's new cards, as the program
// drills them and versekit-pack counts them. Pure.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "review/schedule.h"

namespace vk::review {

inline constexpr std::size_t kNewCardsPerDay = 10;

// What `versekit --review` was asked for.
struct DailyReviewRequest {
    std::size_t newCards = kNewCardsPerDay;  // new cards a day, those begun today included
    std::string historyPath{};               // empty: none can be named
    std::optional<std::time_t> moment{};     // the review as at this moment; now when empty
    // Names of the folder's packs and shell patterns for them, in the order given; none for
    // every pack of the folder.
    std::vector<std::string> packs{};
    Directions directions = Directions::Both;
    ScheduleKind schedule = ScheduleKind::Fsrs;
    double retention = fsrs::kDefaultRetention;
    std::string parametersPath{};  // FSRS's parameters fitted to the user; empty: the defaults
};

// Whether a word asks for packs by a shell pattern (*, ? or [...]; \ takes the next character
// as it is) rather than by a name.
bool isNamePattern(std::string_view word);

// Whether a file name matches a shell pattern as the shell matches file names: * any run of
// characters, ? one character, [...] one of a set (a-z ranges, ! or ^ first for none of
// them), \ the character after it; no wildcard matches a leading period. A character is a
// code point of UTF-8, and a byte that is not UTF-8 one of its own.
bool matchesNamePattern(std::string_view pattern, std::string_view name);

// The packs of a folder a review takes: every one when none is asked for, otherwise those the
// names and patterns asked match, in the order asked, each once; and the words that match
// none, to be named.
struct PackChoice {
    std::vector<std::string> packs;
    std::vector<std::string> unmatched;
};
PackChoice choosePacks(const std::vector<std::string>& folder,
                       const std::vector<std::string>& asked);

// The instruction cards of the tutorial shipped with the programs (samples/TUTORIAL.PAK), by
// their fingerprints (CardIdentity::fingerprint, so a converted copy too): pages that explain
// the keys, not verses to learn by heart.
bool isTutorialInstruction(std::uint64_t fingerprint);

// Whether a review takes the tutorial's instruction cards: only when the tutorial was asked
// for alone, its packs named and each of them holding one (versekit --review TUTORIAL.PAK,
// versekit-pack due TUTORIAL.PAK). The whole folder, or the tutorial among other packs as a
// shell's *.PAK names it, leaves them out.
bool reviewsInstructions(bool packsNamed, std::size_t packs, std::size_t packsWithInstructions);

// Cards of `cards` first graded on `day`: the new cards begun that day.
std::size_t begunOn(const std::vector<CardHistory>& cards, std::int64_t day);

// Which cards never graded are taken on `day`: the first ones in order, as many as
// `perDay` leaves after those begun that day.
std::vector<bool> newCardsTaken(const std::vector<CardHistory>& cards, std::int64_t day,
                                std::size_t perDay);

struct PlannedCard {
    std::size_t card = 0;       // its place among the cards given
    std::array<bool, 2> due{};  // asked in that direction (indexed by Direction)
    bool isNew = false;
};

struct DailyReview {
    std::vector<PlannedCard> cards;         // in the order given, at most the capacity
    std::array<std::size_t, 2> dueCount{};  // of `cards`, those asked in each direction
    std::size_t dueCards = 0;               // cards due today, before the capacity
    // When nothing is due: the next day a review holds cards, and how many it holds.
    std::optional<std::int64_t> nextDay;
    std::size_t nextCards = 0;
};

// Every card due today in each direction asked, each only in the directions it is due in,
// and the day's new cards, each in one direction (reference to verse, unless only the other
// is asked): a card's second direction starts on a later day. At most `capacity` of them, the
// most overdue (the lowest predicted recall first under FSRS).
DailyReview planDailyReview(const std::vector<CardHistory>& cards, std::int64_t today,
                            std::size_t newPerDay, std::size_t capacity, Directions asked,
                            const Schedule& schedule);

}  // namespace vk::review
