#include "packtool/pack_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "packs/pack_record.h"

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

std::string hexByte(char c) {
    constexpr char kDigits[] = "0123456789abcdef";
    const auto code = static_cast<unsigned char>(c);
    return std::string("0x") + kDigits[code >> 4] + kDigits[code & 0xf];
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

// What else a field of a Unicode pack refuses, once its bytes are no control and no "\".
void checkUnicodeText(std::string_view text, int card, const Field& field,
                      std::vector<Finding>& out) {
    if (const std::size_t invalid = unicode::invalidByteCount(text); invalid > 0) {
        out.push_back(at(card, field, true,
                         std::to_string(invalid) + (invalid == 1 ? " byte" : " bytes") +
                             " of invalid UTF-8 (shown as U+FFFD)"));
        return;
    }
    if (!unicode::isNfc(text)) out.push_back(at(card, field, false, "not in NFC"));
    const auto& limits =
        field.place == Finding::Place::Reference ? kUnicodeReferenceLimits : kUnicodeLineLimits;
    const auto refusal = checkUnicodeField(text, limits);
    if (refusal && refusal->fault != unicode::TextFault::Control &&
        refusal->fault != unicode::TextFault::Separator)
        out.push_back(at(card, field, true, refusal->message));
}

void checkText(std::string_view text, int card, const Field& field, std::vector<Finding>& out,
               PackKind kind) {
    if (field.place == Finding::Place::Reference &&
        std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; }))
        out.push_back(at(card, field, true, "blank reference"));

    // Every control byte, each with its column: "control bytes 0x07 at column 3, 0x01 at
    // column 9".
    std::string controls;
    std::size_t controlCount = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (!isControl(text[k])) continue;
        controls +=
            (controlCount++ ? ", " : "") + hexByte(text[k]) + " at column " + std::to_string(k + 1);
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

// Mends a whole 441-byte record in place.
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
        const auto replaced = std::count_if(begin, end, isControl);
        if (replaced == 0) continue;
        std::replace_if(begin, end, isControl, ' ');
        changes.push_back(describe(
            at(card, field, true,
               replaced == 1 ? std::string("1 control byte replaced by a space")
                             : std::to_string(replaced) + " control bytes replaced by spaces")));
    }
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
    return result;
}

}  // namespace vk::packtool
