/*
 * Handles records whose UTF-8 fields have fixed lengths in bytes, and picks between these
 * functions and the classic ones by pack kind. Reading is lenient: fromBytes replaces bytes that
 * are not UTF-8 and counts them. Building is strict: buildUnicodeRecord puts each field through
 * checkUnicodeField and gives no record if one is refused. recordsOf splits a pack of either kind
 * into whole records, as many as recordCount rounds to.
 */
#include "records/unicode_record.h"

#include <algorithm>

namespace vk {
namespace {

constexpr char kPadding = ' ';

std::string_view withoutPadding(std::string_view text) {
    const std::size_t end = text.find_last_not_of(kPadding);
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// The first separator follows the reference directly, and the others come one line's bytes plus
// one apart.
bool isUnicodeSeparatorPosition(int inRecord) {
    return inRecord >= kUnicodeReferenceBytes &&
           (inRecord - kUnicodeReferenceBytes) % (kUnicodeLineBytes + 1) == 0;
}

}  // namespace

std::int64_t unicodeRecordCount(std::int64_t length) {
    if (length <= 0) return 0;
    // 1,746 is even: a remainder of exactly half a record is not past the half.
    return length / kUnicodeRecordLength +
           (length % kUnicodeRecordLength > kUnicodeRecordLength / 2);
}

// `offset` is the place of the first byte in the file, so a file can be checked in pieces that do
// not start at a record.
bool unicodeSeparatorsInPlace(std::string_view bytes, std::int64_t offset) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto inRecord =
            static_cast<int>((offset + static_cast<std::int64_t>(i)) % kUnicodeRecordLength);
        if (isUnicodeSeparatorPosition(inRecord) && bytes[i] != kLineSeparator) return false;
    }
    return true;
}

bool isUnicodePackShaped(std::string_view bytes) {
    if (bytes.empty()) return true;
    // At least one separator must be there to judge by; a file of a reference's length or less is
    // refused.
    return bytes.size() > kUnicodeReferenceBytes && unicodeSeparatorsInPlace(bytes, 0);
}

UnicodeRecord UnicodeRecord::fromBytes(std::string_view bytes) {
    std::string padded(bytes.substr(0, kUnicodeRecordLength));
    padded.resize(kUnicodeRecordLength, kPadding);
    const std::string_view whole(padded);
    UnicodeRecord record;
    // Each field is checked by itself, so a character running over a field's end counts as invalid
    // bytes on both sides. The count adds up over the reference and all the lines.
    auto read = [&record](std::string_view field) {
        const std::size_t invalid = unicode::invalidByteCount(field);
        record.invalidBytes += static_cast<int>(invalid);
        return invalid == 0 ? std::string(field) : unicode::validUtf8(field);
    };
    record.reference = read(whole.substr(0, kUnicodeReferenceBytes));
    // The 1 added leaves the separator out, unlike PackRecord's lines, which keep theirs.
    for (int k = 0; k < 6; ++k)
        record.lines[k] = read(whole.substr(unicodeLineOffset(k) + 1, kUnicodeLineBytes));
    return record;
}

std::optional<unicode::FieldRefusal> checkUnicodeField(std::string_view text,
                                                       const unicode::FieldLimits& limits) {
    const std::string_view given = withoutPadding(text);
    // Most texts are their own NFC, seen without composing them.
    if (unicode::isStableNfc(given)) return unicode::checkField(given, limits);
    // NFC would hide a byte that is not UTF-8 behind U+FFFD.
    if (!unicode::isValidUtf8(given)) return unicode::checkField(given, limits);
    // Limits apply to what would be stored: "e" with U+0301 takes three bytes as given but two
    // composed. The refusal's offset then counts in the composed text, not in the one given.
    return unicode::checkField(unicode::toNfc(given), limits);
}

UnicodeRecordResult buildUnicodeRecord(std::string_view reference,
                                       const std::array<std::string, 6>& lines) {
    UnicodeRecordResult result;
    std::string record;
    record.reserve(kUnicodeRecordLength);
    auto append = [&](std::string_view text, const unicode::FieldLimits& limits, int field) {
        // After a refusal the remaining fields are skipped, so the result names the first one
        // refused.
        if (result.refusal) return;
        if (auto refusal = checkUnicodeField(text, limits)) {
            result.refusal = std::move(refusal);
            result.field = field;
            return;
        }
        const std::string normal = unicode::toNfc(withoutPadding(text));
        record += normal;
        // Only a field that passed the check may get here: if `normal` were longer than the limit,
        // the unsigned difference would wrap to a huge count.
        record.append(limits.bytes - normal.size(), kPadding);
    };
    append(reference, kUnicodeReferenceLimits, 0);
    for (int k = 0; k < 6; ++k) {
        if (!result.refusal) record += kLineSeparator;
        append(lines[k], kUnicodeLineLimits, k + 1);
    }
    if (!result.refusal) result.bytes = std::move(record);
    return result;
}

std::optional<PackKind> packKindOf(std::string_view fileName) {
    // At least one character must stand before the extension, so a file named just ".PAK" has no
    // kind.
    if (fileName.size() < 5) return std::nullopt;
    std::string extension(fileName.substr(fileName.size() - 4));
    // Only the letters a to z are raised, so the result does not depend on the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if (extension == ".PAK") return PackKind::Classic;
    if (extension == ".PKU") return PackKind::Unicode;
    return std::nullopt;
}

std::int64_t recordCount(PackKind kind, std::int64_t length) {
    return kind == PackKind::Unicode ? unicodeRecordCount(length) : recordCount(length);
}

bool isPackShaped(PackKind kind, std::string_view bytes) {
    return kind == PackKind::Unicode ? isUnicodePackShaped(bytes) : isPackShaped(bytes);
}

std::vector<std::string> recordsOf(std::string_view pack, PackKind kind) {
    std::vector<std::string> records;
    // The count is rounded, which decides the fate of a partial record at the end: a classic pack
    // of 700 bytes gives 2 records, the second made of 259 bytes and filled, while one of 982
    // bytes also gives 2 and its last 100 bytes are left out.
    const std::int64_t count = recordCount(kind, static_cast<std::int64_t>(pack.size()));
    const auto length = static_cast<std::size_t>(recordLength(kind));
    records.reserve(static_cast<std::size_t>(count));
    for (std::int64_t n = 0; n < count; ++n) {
        std::string record(pack.substr(static_cast<std::size_t>(n) * length, length));
        record.resize(length, kPadding);
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace vk
