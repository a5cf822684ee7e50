#pragma once
// A card as versekit-pack handles it: texts without the record's separators, code page 437
// for a classic pack, UTF-8 for a Unicode one. The record layouts are the program's own
// (packs/pack_record.h, packs/unicode_record.h), and so is the splitting of a pack into
// records (recordsOf).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace vk::packtool {

struct Card {
    std::string reference;             // at most 15 characters (columns)
    std::array<std::string, 6> lines;  // at most 70 characters (columns) each
};

// The 441-byte record of a card, filled with spaces.
inline std::string toRecord(const Card& card) {
    return buildRecord(card.reference, card.lines);
}

// The card of a record read by position, texts as stored (trailing spaces included).
inline Card fromRecord(std::string_view record) {
    const PackRecord fields = PackRecord::fromBytes(std::string(record));
    Card card{fields.reference, {}};
    for (int k = 0; k < 6; ++k) card.lines[k] = fields.lines[k].substr(1);
    return card;
}

// The record of a Unicode card, or what its first field refuses (a Card from an import
// into a Unicode pack has been checked already).
inline UnicodeRecordResult toUnicodeRecord(const Card& card) {
    return buildUnicodeRecord(card.reference, card.lines);
}

// The card of a record of either kind; bytes of a Unicode record that are not UTF-8 read
// as U+FFFD.
inline Card fromRecord(std::string_view record, PackKind kind) {
    if (kind == PackKind::Classic) return fromRecord(record);
    UnicodeRecord fields = UnicodeRecord::fromBytes(record);
    return Card{std::move(fields.reference), std::move(fields.lines)};
}

inline std::vector<Card> cardsOf(std::string_view pack) {
    std::vector<Card> cards;
    for (const std::string& record : recordsOf(pack, PackKind::Classic))
        cards.push_back(fromRecord(record));
    return cards;
}

inline std::string packBytes(const std::vector<Card>& cards) {
    std::string bytes;
    bytes.reserve(cards.size() * kPackRecordLength);
    for (const Card& card : cards) bytes += toRecord(card);
    return bytes;
}

// A place in an input text: 1-based line and column (in characters); 0 where it has no
// meaning.
struct InputError {
    int line = 0;
    int column = 0;
    std::string message;
};

}  // namespace vk::packtool
