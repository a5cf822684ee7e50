#pragma once
// The 1,746-byte record of a Unicode pack (*.PKU), laid out as the classic record of
// packs/pack_record.h: a reference field of 60 bytes, then six lines, each the separator "\"
// followed by 280 bytes. A field holds UTF-8 in NFC, at most 15 (reference) or 70 (line)
// terminal columns wide, padded with spaces to its bytes: 4 bytes a column, so that a text of
// the widest characters fits, and combining marks use what a wide character leaves over.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/pack_kind.h"
#include "records/pack_record.h"
#include "text/unicode_text.h"

namespace vk {

inline constexpr int kUnicodeRecordLength = 1746;
inline constexpr int kUnicodeReferenceBytes = 60;
inline constexpr int kUnicodeLineBytes = 280;

inline constexpr unicode::FieldLimits kUnicodeReferenceLimits{
    "reference", kReferenceWidth, static_cast<std::size_t>(kUnicodeReferenceBytes)};
inline constexpr unicode::FieldLimits kUnicodeLineLimits{
    "verse line", kVerseWidth, static_cast<std::size_t>(kUnicodeLineBytes)};

// Offset of verse line k (0..5) together with the separator in front of it.
constexpr int unicodeLineOffset(int k) {
    return kUnicodeReferenceBytes + (kUnicodeLineBytes + 1) * k;
}

static_assert(unicodeLineOffset(6) == kUnicodeRecordLength);

// Records in a file of `length` bytes, by the classic rule: a partial last record counts when
// it is longer than half a record (over 873 of 1,746 bytes).
std::int64_t unicodeRecordCount(std::int64_t length);

// As separatorsInPlace and isPackShaped of pack_record.h, at the separator positions of the
// Unicode record (60, 341, ... 1465 of each).
bool unicodeSeparatorsInPlace(std::string_view bytes, std::int64_t offset);
bool isUnicodePackShaped(std::string_view bytes);

struct UnicodeRecord {
    // The texts as stored, padding included and without the separators: 60 and 280 bytes
    // when they are valid UTF-8; each byte that is not shows as U+FFFD (3 bytes).
    std::string reference;
    std::array<std::string, 6> lines;
    // Bytes of the record's fields that were not valid UTF-8: a fault for `check`.
    int invalidBytes = 0;

    // Reads by position, each field from its own bytes alone; a short text reads as if
    // padded with spaces, a long one is cut to the record.
    static UnicodeRecord fromBytes(std::string_view bytes);
};

// A record built, or the first refusal of the field that refused it.
struct UnicodeRecordResult {
    std::string bytes;  // 1,746 bytes when built, empty when refused
    std::optional<unicode::FieldRefusal> refusal;
    int field = -1;  // the field refused: 0 the reference, 1..6 the verse lines

    explicit operator bool() const { return !refusal; }
};

// Builds the record from the reference and the six verse lines (without separators): each is
// put in NFC, its trailing spaces taken as padding, checked against its field (what
// unicode::checkField refuses is refused) and padded with spaces to its bytes.
UnicodeRecordResult buildUnicodeRecord(std::string_view reference,
                                       const std::array<std::string, 6>& lines);

// A field's text ready for its record: trailing spaces dropped, NFC, then checked; the
// refusal's place is in the text in NFC (in the text as given for invalid UTF-8, which stops
// the check before NFC).
std::optional<unicode::FieldRefusal> checkUnicodeField(std::string_view text,
                                                       const unicode::FieldLimits& limits);

// ---- the two kinds of pack (PackKind: platform/pack_kind.h)

// The kind a file name asks for: *.PAK classic, *.PKU Unicode, in any letter case; nothing
// for any other name.
std::optional<PackKind> packKindOf(std::string_view fileName);

constexpr int recordLength(PackKind kind) {
    return kind == PackKind::Unicode ? kUnicodeRecordLength : kPackRecordLength;
}

// The bytes of a pack that a drill loads: its first kCardCapacity records, the last of them
// partial where the pack ends in one. recordsOf these bytes gives the drill's cards; what
// follows them is never read.
constexpr std::size_t drillBytes(PackKind kind) {
    return static_cast<std::size_t>(kCardCapacity) * static_cast<std::size_t>(recordLength(kind));
}

// recordCount or unicodeRecordCount, isPackShaped or isUnicodePackShaped.
std::int64_t recordCount(PackKind kind, std::int64_t length);
bool isPackShaped(PackKind kind, std::string_view bytes);

// The records of a pack's bytes as the program counts them (recordCount), each a whole
// record of recordLength(kind) bytes: a partial last one is filled with spaces, as the
// program reads its missing part.
std::vector<std::string> recordsOf(std::string_view pack, PackKind kind);

}  // namespace vk
