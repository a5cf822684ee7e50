/*
 * Works out the one record and the reference a card is known by, so that its copies in packs of
 * either kind get the same fingerprint. The length of a record decides its kind: a classic one is
 * its own identity, while a Unicode one is rewritten field by field in the code page and rebuilt
 * as a classic record, or keeps its own bytes as soon as one field cannot be rewritten.
 * cardIdentity fingerprints that result and the record as read, and adds the reference text.
 */
#include "records/card_identity.h"

#include <array>
#include <optional>

#include "formats/grade_history.h"
#include "records/card_text.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "text/cp437.h"
#include "text/plain_forms.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk {

namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string_view withoutBlanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view()
                                           : withoutTrailingBlanks(text.substr(start));
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// A field of a Unicode record in the code page, as converting it writes it: each character
// its printable code, or else its plain form; nothing when one has neither or the text does
// not fit the field.
std::optional<std::string> classicField(std::string_view stored, int width) {
    // Composing comes first: "e" followed by U+0301 would find no single code, while the composed
    // "é" has one.
    const std::string text = unicode::toNfc(withoutTrailingBlanks(stored));
    std::string field;
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Decoded next = utf8::decodeNext(std::string_view(text).substr(at));
        at += next.length;
        if (next.status != utf8::Status::Complete) return std::nullopt;
        const std::optional<std::uint8_t> code = cp437::fromUnicode(next.codePoint);
        // Control codes would not print and a "\" would read as a line separator, so characters
        // with these codes must have a plain form instead.
        if (code && *code >= 0x20 && *code != 0x7F &&
            *code != static_cast<std::uint8_t>(kLineSeparator)) {
            field += static_cast<char>(*code);
            continue;
        }
        const std::string_view plain = plainForm(next.codePoint);
        if (plain.empty()) return std::nullopt;
        field += plain;
    }
    // The width is checked on the result, since plain forms can change the length. Trailing blanks
    // are not counted; buildRecord cuts or fills them.
    if (static_cast<int>(withoutTrailingBlanks(field).size()) > width) return std::nullopt;
    return field;
}

std::optional<std::string> classicFormOf(std::string_view unicodeRecord) {
    const UnicodeRecord fields = UnicodeRecord::fromBytes(unicodeRecord);
    // fromBytes has already put replacements for bytes that are not UTF-8, so this count is what
    // tells such a record, which then keeps its own bytes as identity.
    if (fields.invalidBytes > 0) return std::nullopt;
    const std::optional<std::string> reference = classicField(fields.reference, kReferenceWidth);
    if (!reference) return std::nullopt;
    std::array<std::string, kVerseLines> lines;
    for (int k = 0; k < kVerseLines; ++k) {
        std::optional<std::string> line = classicField(fields.lines[k], kVerseWidth);
        if (!line) return std::nullopt;
        lines[k] = std::move(*line);
    }
    return buildRecord(*reference, lines);
}

}  // namespace

// Any length but the full Unicode one counts as classic, a truncated Unicode record included, so
// callers must pass whole records.
PackKind kindOfRecord(std::string_view record) {
    return record.size() == static_cast<std::size_t>(kUnicodeRecordLength) ? PackKind::Unicode
                                                                           : PackKind::Classic;
}

// True for a classic record when the Unicode copy was met first. A Unicode record known by its
// classic form never displaces anything, and between two of one kind the first met stays.
bool takesTheCopysPlace(PackKind kind, std::string_view known, PackKind held) {
    return kind == kindOfRecord(known) && held != kind;
}

std::string identityRecord(std::string_view record) {
    if (kindOfRecord(record) == PackKind::Classic) return std::string(record);
    if (std::optional<std::string> classic = classicFormOf(record)) return std::move(*classic);
    return std::string(record);
}

std::string historyReference(std::string_view record) {
    if (kindOfRecord(record) == PackKind::Classic)
        return cardTextUtf8(PackKind::Classic, record.substr(0, kReferenceWidth));
    // shownField fills the text to its columns, so the blanks have to be taken off again
    // afterwards.
    const std::string shown =
        shownField(record.substr(0, kUnicodeReferenceBytes), kUnicodeReferenceLimits);
    const std::string_view text = withoutTrailingBlanks(shown);
    return isAscii(text) ? std::string(text) : unicode::toNfc(text);
}

CardIdentity cardIdentity(std::string_view record, std::string_view known) {
    const std::uint64_t fingerprint = cardFingerprint(known);
    return {fingerprint, known == record ? fingerprint : cardFingerprint(record),
            historyReference(record)};
}

CardIdentity cardIdentity(std::string_view record) {
    return cardIdentity(record, identityRecord(record));
}

bool sameReference(std::string_view a, std::string_view b) {
    a = withoutBlanks(a);
    b = withoutBlanks(b);
    if (a == b) return true;
    // NFC leaves ASCII as it is, so two different ASCII texts stay different. With only one of
    // them ASCII it must still run: the Kelvin sign U+212A becomes a plain "K".
    if (isAscii(a) && isAscii(b)) return false;
    return unicode::toNfc(a) == unicode::toNfc(b);
}

}  // namespace vk
