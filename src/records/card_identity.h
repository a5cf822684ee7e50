#pragma once
// What a card is known by, for the grade history, today's review and versekit-pack alike: the
// fingerprint of the record it is known by and the reference the history names it by. Both
// programs take them from here, so that they never disagree on a card.
#include <cstdint>
#include <string>
#include <string_view>

#include "records/pack_kind.h"

namespace vk {

// A record's kind by its length: the review holds records of both kinds side by side.
PackKind kindOfRecord(std::string_view record);

// The record a card is known by. A classic record is known by itself. A Unicode record whose
// every field has only characters the code page holds as printable codes (or their plain
// forms, as converting a pack writes them: ’ as ') and fits a classic field is known by that
// classic record, which is what converting either way makes of it; any other Unicode record by
// itself. So a card and its copy in a pack of the other kind (versekit-pack due or convert)
// are one card, whose grades count for both.
std::string identityRecord(std::string_view record);

// Whether a record of `kind` found with identityRecord `known` takes the place of the one of
// `held` kind met first: the card in its own kind stands for a converted copy of it.
bool takesTheCopysPlace(PackKind kind, std::string_view known, PackKind held);

// The reference the history names a card by: its text as the screens show it (UTF-8, a
// character a field refuses as U+FFFD), composed (NFC), without its fill.
std::string historyReference(std::string_view record);

struct CardIdentity {
    std::uint64_t fingerprint = 0;  // of identityRecord
    // Of the record as read: what grades named a Unicode card by before it was known by its
    // classic form.
    std::uint64_t ownFingerprint = 0;
    std::string reference;  // historyReference
};
// `known` is identityRecord(record), for a caller that has it already.
CardIdentity cardIdentity(std::string_view record, std::string_view known);
CardIdentity cardIdentity(std::string_view record);

// Whether two references, as the history writes them, name one card: alike but for blanks at
// either end and for composed or decomposed accents (a reference stored decomposed is written
// back composed by the editor).
bool sameReference(std::string_view a, std::string_view b);

}  // namespace vk
