#include "packtool/pack_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "packtool/plain_text.h"
#include "records/card_text.h"
#include "records/pack_record.h"
#include "text/control_names.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::packtool {
namespace {

// A text of the record: the reference, or a verse line after its separator.
struct Field {
    Finding::Place place;
    int line;
    std::size_t offset;
    std::size_t width;
};

constexpr std::array<Field, 7> fieldsOfRecord(PackKind kind) {
    const bool unicode = kind == PackKind::Unicode;
    std::array<Field, 7> fields{};
    fields[0] = {Finding::Place::Reference, 0, 0,
                 static_cast<std::size_t>(unicode ? kUnicodeReferenceBytes : kReferenceWidth)};
    for (int k = 0; k < 6; ++k)
        fields[k + 1] = {
            Finding::Place::Line, k + 1,
            static_cast<std::size_t>(unicode ? unicodeLineOffset(k) : verseFieldOffset(k)) + 1,
            static_cast<std::size_t>(unicode ? kUnicodeLineBytes : kVerseWidth)};
    return fields;
}

constexpr std::array<Field, 7> kClassicFields = fieldsOfRecord(PackKind::Classic);
constexpr std::array<Field, 7> kUnicodeFields = fieldsOfRecord(PackKind::Unicode);

const std::array<Field, 7>& fieldsOf(PackKind kind) {
    return kind == PackKind::Unicode ? kUnicodeFields : kClassicFields;
}

bool isControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7f;
}

// The bytes of a text that lie inside the record, which may end early.
std::string_view textOf(std::string_view record, const Field& field) {
    if (field.offset >= record.size()) return {};
    return record.substr(field.offset, field.width);
}

// Whether the drill counts a partial last record of this many bytes as a card.
bool countsAsCard(std::size_t partialLength, PackKind kind) {
    return recordCount(kind, static_cast<std::int64_t>(partialLength)) == 1;
}

Finding at(int card, const Field& field, bool fault, std::string message) {
    return {card, field.place, field.line, fault, std::move(message)};
}

const unicode::FieldLimits& limitsOf(const Field& field) {
    return field.place == Finding::Place::Reference ? kUnicodeReferenceLimits : kUnicodeLineLimits;
}

constexpr std::string_view kBlankReference = "blank reference";

// The first fault of a Unicode field beyond its control bytes and its "\", which are told
// byte by byte: looked for as if each control byte were the space repair makes of it and
// each "\" any other character of one column, so that neither hides what comes after it.
std::optional<std::string> unicodeFault(std::string_view text, const Field& field) {
    if (const std::size_t invalid = unicode::invalidByteCount(text); invalid > 0)
        return std::to_string(invalid) + (invalid == 1 ? " byte" : " bytes") +
               " of invalid UTF-8 (shown as U+FFFD)";
    std::string probe(text);
    for (char& c : probe) {
        if (isControl(c)) c = ' ';
        if (c == kLineSeparator) c = '/';
    }
    if (const auto refusal = checkUnicodeField(probe, limitsOf(field))) return refusal->message;
    return std::nullopt;
}

// What else a field of a Unicode pack refuses, besides control bytes and "\".
void checkUnicodeText(std::string_view text, int card, const Field& field,
                      std::vector<Finding>& out) {
    const std::optional<std::string> fault = unicodeFault(text, field);
    if (unicode::isValidUtf8(text) && !unicode::isNfc(text))
        out.push_back(at(card, field, false, "not in NFC"));
    if (fault) out.push_back(at(card, field, true, *fault));
}

std::string_view withoutFill(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A damaged field of a Unicode pack as the editor writes it back (shownField): each byte
// that is not UTF-8 and each character the field refuses as U+FFFD, cut by whole characters
// to its columns and bytes, in NFC; `change` says what was done. Put in NFC first, so that
// composing can no longer make it wider or longer than the cut left it.
std::string mendedUnicodeField(std::string_view text, const unicode::FieldLimits& limits,
                               std::string& change) {
    const std::size_t invalid = unicode::invalidByteCount(text);
    std::string mended = unicode::toNfc(unicode::validUtf8(withoutFill(text)));
    const unicode::FieldLimits anyLength{limits.name, std::numeric_limits<int>::max(),
                                         std::numeric_limits<std::size_t>::max()};
    std::size_t refused = 0;
    while (const auto refusal = unicode::checkField(mended, anyLength)) {
        const std::size_t length =
            utf8::decodeNext(std::string_view(mended).substr(refusal->offset)).length;
        mended.replace(refusal->offset, length, "\xEF\xBF\xBD");
        ++refused;
    }
    const bool wider = unicode::columnWidth(mended) > limits.columns;
    const bool longer = mended.size() > limits.bytes;
    std::string field(withoutFill(shownField(mended, limits)));
    // Composing a cut text again only ever shortens it: a few rounds settle it.
    for (int round = 0; round < 4 && (!unicode::isNfc(field) || checkUnicodeField(field, limits));
         ++round)
        field = std::string(withoutFill(shownField(unicode::toNfc(field), limits)));
    if (!unicode::isNfc(field) || checkUnicodeField(field, limits)) field.clear();

    std::vector<std::string> replaced;
    if (invalid > 0) replaced.push_back(counted(invalid, "byte", "bytes") + " of invalid UTF-8");
    if (refused > 0)
        replaced.push_back(counted(refused, "character", "characters") + " a pack refuses");
    if (!replaced.empty())
        change = replaced.front() + (replaced.size() > 1 ? " and " + replaced.back() : "") +
                 " replaced by U+FFFD";
    if (wider || longer)
        change += std::string(change.empty() ? "" : ", ") + "cut to " +
                  (wider ? std::to_string(limits.columns) + " columns"
                         : std::to_string(limits.bytes) + " bytes");
    if (change.empty()) change = "written as the editor writes it";
    field.append(limits.bytes - field.size(), ' ');
    return field;
}

void checkText(std::string_view text, int card, const Field& field, std::vector<Finding>& out,
               PackKind kind) {
    if (field.place == Finding::Place::Reference &&
        std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; }))
        out.push_back(at(card, field, true, std::string(kBlankReference)));

    // Every control byte, each with its column: "control bytes 0x07 at column 3, 0x01 at
    // column 9".
    std::string controls;
    std::size_t controlCount = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (!isControl(text[k])) continue;
        controls += (controlCount++ ? ", " : "") +
                    unicode::controlName(static_cast<unsigned char>(text[k])) + " at column " +
                    std::to_string(k + 1);
    }
    if (controlCount > 0)
        out.push_back(at(card, field, true,
                         (controlCount == 1 ? "control byte " : "control bytes ") + controls));

    // The record is read by position, but anything that splits it at separators would cut
    // the text here.
    std::string columns;
    std::size_t backslashes = 0;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (text[k] == kLineSeparator)
            columns += (backslashes++ ? ", " : "") + std::to_string(k + 1);
    if (backslashes > 0)
        out.push_back(
            at(card, field, false,
               std::string("\"\\\" at ") + (backslashes == 1 ? "column " : "columns ") + columns));
    if (kind == PackKind::Unicode) checkUnicodeText(text, card, field, out);
}

void checkRecord(std::string_view record, int card, std::vector<Finding>& out, PackKind kind) {
    for (const Field& field : fieldsOf(kind)) {
        if (field.place == Finding::Place::Line) {
            const std::size_t separator = field.offset - 1;
            if (separator >= record.size()) break;
            if (record[separator] != kLineSeparator)
                out.push_back(at(card, field, true, "missing separator"));
        }
        checkText(textOf(record, field), card, field, out, kind);
    }
}

// Mends a whole record in place.
void repairRecord(std::string& record, int card, std::vector<std::string>& changes, PackKind kind) {
    for (const Field& field : fieldsOf(kind)) {
        if (field.place == Finding::Place::Line) {
            char& separator = record[field.offset - 1];
            if (separator != kLineSeparator) {
                separator = kLineSeparator;
                changes.push_back(describe(at(card, field, true, "separator restored")));
            }
        }
        const auto begin = record.begin() + static_cast<std::ptrdiff_t>(field.offset);
        const auto end = begin + static_cast<std::ptrdiff_t>(field.width);
        if (const auto replaced = std::count_if(begin, end, isControl); replaced > 0) {
            std::replace_if(begin, end, isControl, ' ');
            changes.push_back(describe(at(
                card, field, true,
                replaced == 1 ? std::string("1 control byte replaced by a space")
                              : std::to_string(replaced) + " control bytes replaced by spaces")));
        }
        if (kind != PackKind::Unicode) continue;
        const std::string_view text(&*begin, field.width);
        if (!unicodeFault(text, field)) continue;
        std::string change;
        const std::string mended = mendedUnicodeField(text, limitsOf(field), change);
        record.replace(field.offset, field.width, mended);
        changes.push_back(describe(at(card, field, true, change)));
    }
}

// A text of a record that has nothing to tell: printable, without "\", within its columns
// and padded to its bytes. In a Unicode field that is plain ASCII, or more slowly found, the
// characters of the code page, which are such characters there too, or any other text of
// characters that are in NFC beside any other and that a field takes as they are.
bool isPlainField(std::string_view text, std::size_t columns, PackKind kind) {
    const bool unicode = kind == PackKind::Unicode;
    if (isPlainText(text.substr(0, columns), unicode) && isPadding(text.substr(columns)))
        return true;
    if (!unicode) return false;
    const std::string_view unpadded = text.substr(0, unpaddedLength(text));
    if (const auto length = plainLengthOf(unpadded); length && *length <= columns) return true;
    const auto plain = unicode::plainColumns(unpadded);
    return plain && static_cast<std::size_t>(*plain) <= columns;
}

// A whole record with nothing to tell, seen in one look instead of field by field: its
// separators in place, its reference not blank, its texts plain. Most records of most packs
// are such records.
bool hasNothingToTell(std::string_view record, PackKind kind) {
    bool plain = true;
    for (const Field& field : fieldsOf(kind)) {
        if (field.place == Finding::Place::Line)
            plain &= record[field.offset - 1] == kLineSeparator;
        const std::size_t columns = kind == PackKind::Unicode
                                        ? static_cast<std::size_t>(limitsOf(field).columns)
                                        : field.width;
        plain = plain && isPlainField(record.substr(field.offset, field.width), columns, kind);
    }
    return plain && !isPadding(record.substr(0, kReferenceWidth));
}

}  // namespace

std::vector<Finding> checkPack(std::string_view bytes, int firstCard, PackKind kind) {
    std::vector<Finding> findings;
    checkRecords(bytes, firstCard, findings, kind);
    return findings;
}

void checkRecords(std::string_view bytes, int firstCard, std::vector<Finding>& out, PackKind kind) {
    const auto kRecordLength = static_cast<std::size_t>(recordLength(kind));
    int card = firstCard - 1;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kRecordLength) {
        ++card;
        const std::string_view record = bytes.substr(offset, kRecordLength);
        const bool isCard = record.size() == kRecordLength || countsAsCard(record.size(), kind);
        if (record.size() < kRecordLength)
            out.push_back({card, Finding::Place::Card, 0, true,
                           "partial record of " + std::to_string(record.size()) + " bytes (" +
                               (isCard ? "the drill reads it as a card" : "the drill ignores it") +
                               ")"});
        if (card == kCardCapacity + 1 && isCard)
            out.push_back(
                {card, Finding::Place::Card, 0, false,
                 "the drill loads only the first " + std::to_string(kCardCapacity) + " cards"});
        if (record.size() == kRecordLength && hasNothingToTell(record, kind)) continue;
        checkRecord(record, card, out, kind);
    }
}

std::string describe(const Finding& finding) {
    std::string text = "card " + std::to_string(finding.card);
    if (finding.place == Finding::Place::Reference) text += ", reference";
    if (finding.place == Finding::Place::Line) text += ", line " + std::to_string(finding.line);
    text += ": ";
    if (!finding.fault) text += "warning: ";
    return text + finding.message;
}

RepairResult repairPack(std::string_view bytes, PackKind kind) {
    const auto kRecordLength = static_cast<std::size_t>(recordLength(kind));
    RepairResult result;
    result.bytes.reserve(bytes.size() + kRecordLength);
    int card = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kRecordLength) {
        ++card;
        std::string record(bytes.substr(offset, kRecordLength));
        const std::size_t present = record.size();
        if (present < kRecordLength) {
            const std::string size = "partial record of " + std::to_string(present) + " bytes";
            if (!countsAsCard(present, kind)) {
                result.changes.push_back(
                    describe({card, Finding::Place::Card, 0, true, size + " dropped"}));
                break;
            }
            // The tail of a blank record, so that the missing lines become empty lines
            // behind their separators rather than spaces where a separator belongs.
            static const std::string kBlankRecord = buildRecord("", {});
            static const std::string kBlankUnicodeRecord = buildUnicodeRecord("", {}).bytes;
            record.append(kind == PackKind::Unicode ? kBlankUnicodeRecord : kBlankRecord, present);
            result.changes.push_back(
                describe({card, Finding::Place::Card, 0, true, size + " padded with spaces"}));
        }
        repairRecord(record, card, result.changes, kind);
        result.bytes += record;
    }
    // Whatever check still finds is what repair cannot mend: it is told, never hidden.
    for (const Finding& finding : checkPack(result.bytes, 1, kind)) {
        if (!finding.fault) continue;
        result.unmended.push_back(describe(finding) +
                                  (finding.message == kBlankReference
                                       ? " (not mended: give the card a reference in the editor)"
                                       : " (not mended)"));
    }
    return result;
}

}  // namespace vk::packtool
