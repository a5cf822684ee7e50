/*
 * Turns stored records into the texts of a card, and typed fields back into a record. Reading goes
 * by position: classic fields are taken as they are, while Unicode ones pass through shownField,
 * which replaces, cuts and fills them. Writing starts from the stored bytes and overwrites only
 * the typed fields, at the places fieldPlace gives for the kind, and stops at the first Unicode
 * field refused.
 */
#include "records/card_text.h"

#include <limits>

#include "text/cp437.h"
#include "text/utf8.h"

namespace vk {

namespace {

constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

std::string_view withoutFill(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// Width and length are faults of the whole text, which replacing one character does not mend.
bool isCharacterFault(unicode::TextFault fault) {
    return fault != unicode::TextFault::TooWide && fault != unicode::TextFault::TooLong;
}

}  // namespace

std::string fillToColumns(std::string_view text, int columns) {
    std::string filled(text);
    // A text already wider than the columns is returned uncut; without the maximum a negative
    // difference would become a huge count.
    filled.append(static_cast<std::size_t>(std::max(0, columns - unicode::columnWidth(text))), ' ');
    return filled;
}

std::string shownField(std::string_view stored, const unicode::FieldLimits& limits) {
    std::string text(withoutFill(unicode::validUtf8(stored)));
    // With the limits lifted, checkField reports faults of characters, and the cutting to size is
    // left to the loop over display units.
    const unicode::FieldLimits anyLength{limits.name, std::numeric_limits<int>::max(),
                                         std::numeric_limits<std::size_t>::max()};
    // Each pass replaces one refused character and checks the whole text again. This relies on
    // checkField accepting U+FFFD: were it refused, the loop would never end.
    while (const auto refusal = unicode::checkField(text, anyLength)) {
        if (!isCharacterFault(refusal->fault)) break;
        const std::size_t length =
            utf8::decodeNext(std::string_view(text).substr(refusal->offset)).length;
        text.replace(refusal->offset, length, kReplacementBytes);
    }
    std::string shown;
    int columns = 0;
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(text)) {
        // A unit goes in whole or not at all. With 14 of 15 columns used, one of width 2 is left
        // out and the last column becomes a space.
        if (columns + unit.width > limits.columns || shown.size() + unit.length > limits.bytes)
            break;
        shown.append(text, unit.offset, unit.length);
        columns += unit.width;
    }
    shown.append(static_cast<std::size_t>(limits.columns - columns), ' ');
    return shown;
}

CardTexts cardTextsOf(PackKind kind, const std::string& record) {
    CardTexts texts;
    if (kind == PackKind::Classic) {
        PackRecord fields = PackRecord::fromBytes(record);
        texts.reference = std::move(fields.reference);
        texts.lines = std::move(fields.lines);
        return texts;
    }
    const UnicodeRecord fields = UnicodeRecord::fromBytes(record);
    texts.reference = shownField(fields.reference, kUnicodeReferenceLimits);
    // A UnicodeRecord's lines come without their separator, a PackRecord's with it, so it is added
    // here to give both kinds the same layout.
    for (int k = 0; k < kVerseLines; ++k)
        texts.lines[k] = kLineSeparator + shownField(fields.lines[k], kUnicodeLineLimits);
    return texts;
}

namespace {

// Where a field of a record of `kind` stands and how many bytes it has: 0 the reference,
// 1..6 the verse lines (each after its separator).
struct FieldPlace {
    std::size_t offset;
    std::size_t bytes;
};

// The 1 added steps over the separator: classic field 2 has its separator at 86 and its text at
// 87. editedRecord counts on the separator being the byte just before a line's offset.
FieldPlace fieldPlace(PackKind kind, int field) {
    if (kind == PackKind::Classic)
        return field == 0 ? FieldPlace{0, kReferenceWidth}
                          : FieldPlace{static_cast<std::size_t>(verseFieldOffset(field - 1)) + 1,
                                       kVerseWidth};
    return field == 0 ? FieldPlace{0, kUnicodeReferenceBytes}
                      : FieldPlace{static_cast<std::size_t>(unicodeLineOffset(field - 1)) + 1,
                                   kUnicodeLineBytes};
}

}  // namespace

EditedRecord editedRecord(PackKind kind, std::string_view stored, const TypedFields& typed) {
    const auto length = static_cast<std::size_t>(recordLength(kind));
    EditedRecord result;
    std::string record(stored.substr(0, length));
    record.resize(length, ' ');
    for (int field = 0; field <= kVerseLines; ++field) {
        const FieldPlace place = fieldPlace(kind, field);
        // Separators are written for every line, typed or not, so the record has them even where
        // `stored` was short.
        if (field > 0) record[place.offset - 1] = kLineSeparator;
        if (!typed[field]) continue;
        std::string text = *typed[field];
        if (kind == PackKind::Unicode) {
            const unicode::FieldLimits& limits =
                field == 0 ? kUnicodeReferenceLimits : kUnicodeLineLimits;
            if (auto refusal = checkUnicodeField(text, limits)) {
                result.refusal = std::move(refusal);
                result.field = field;
                // `bytes` is still empty here, so a half-edited record never gets out.
                return result;
            }
            // This is the same composed form that checkUnicodeField measured, not the text as
            // typed.
            text = unicode::toNfc(withoutFill(text));
        }
        // For a classic field this also cuts: 73 characters typed in a verse line lose the last 3.
        text.resize(place.bytes, ' ');
        record.replace(place.offset, place.bytes, text);
    }
    result.bytes = std::move(record);
    return result;
}

std::string cardTextUtf8(PackKind kind, std::string_view text) {
    const std::string_view trimmed = withoutFill(text);
    return kind == PackKind::Unicode ? std::string(trimmed) : cp437::toUtf8(trimmed);
}

}  // namespace vk
