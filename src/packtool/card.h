#pragma once
// A card as versekit-pack handles it: code page 437 texts without the record's padding
// and separators. The record layout itself is the program's own (packs/pack_record.h).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_record.h"

namespace vk::packtool {

struct Card {
    std::string reference;             // code page 437, at most 15 characters
    std::array<std::string, 6> lines;  // code page 437, at most 70 characters each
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

// The records of a pack as the program counts them: a partial last record of 221 bytes
// or more is a card (its missing part read as spaces), a shorter one is not. Each is a
// whole 441-byte record, as the program reads it.
inline std::vector<std::string> recordsOf(std::string_view pack) {
    std::vector<std::string> records;
    const std::int64_t count = recordCount(static_cast<std::int64_t>(pack.size()));
    for (std::int64_t n = 0; n < count; ++n) {
        const std::size_t offset = static_cast<std::size_t>(n) * kPackRecordLength;
        std::string record(pack.substr(offset, kPackRecordLength));
        record.resize(kPackRecordLength, ' ');
        records.push_back(std::move(record));
    }
    return records;
}

inline std::vector<Card> cardsOf(std::string_view pack) {
    std::vector<Card> cards;
    for (const std::string& record : recordsOf(pack)) cards.push_back(fromRecord(record));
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
