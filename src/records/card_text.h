#pragma once
// The texts of a card as the screens, the printout and the grade history take them, for
// either kind of pack. A classic card's texts are its record's characters; a Unicode card's
// are UTF-8, each filled to the columns of its field, so that every screen lays them out as
// it lays out a classic card.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "records/unicode_record.h"

namespace vk {

// A field of a Unicode pack as every screen shows it and the editor writes it back: the
// characters as stored (a byte that is not UTF-8 as U+FFFD), each one the field refuses (a
// control, "\", a right-to-left or zero-width character, an unassigned one, a mark with
// nothing before it) as U+FFFD too, cut to the field's columns and bytes by whole characters
// with their marks, and filled with spaces to exactly its columns.
std::string shownField(std::string_view stored, const unicode::FieldLimits& limits);

// The text (never wider than `columns`) filled with spaces to `columns` terminal columns.
std::string fillToColumns(std::string_view text, int columns);

struct CardTexts {
    std::string reference;                       // 15 characters, or 15 columns of UTF-8
    std::array<std::string, kVerseLines> lines;  // the separator, then 70 characters or columns
};

// The texts of a record of either kind, read by position.
CardTexts cardTextsOf(PackKind kind, const std::string& record);

// The record the editor writes for a card: each field the user typed (`typed[0]` the
// reference, `typed[1..6]` the verse lines, without separators, as enterCardLine returns them)
// made storable, and each field left as it was the very bytes `stored` holds for it (as read,
// a missing part as spaces), so that a correction changes nothing the user did not retype and
// the card keeps what it is known by. A classic field is filled or cut to its characters as
// ever; a Unicode one is put in NFC and checked: one that does not fit its field then (columns
// or bytes) or holds what no field may is refused, never cut.
struct EditedRecord {
    std::string bytes;  // the whole record; empty when refused
    std::optional<unicode::FieldRefusal> refusal;
    int field = -1;  // the field refused: 0 the reference, 1..6 the verse lines

    explicit operator bool() const { return !refusal; }
};
using TypedFields = std::array<std::optional<std::string>, 1 + kVerseLines>;
EditedRecord editedRecord(PackKind kind, std::string_view stored, const TypedFields& typed);

// A text of the loaded pack in UTF-8, without its trailing fill: what the grade history
// names a card by.
std::string cardTextUtf8(PackKind kind, std::string_view text);

}  // namespace vk
