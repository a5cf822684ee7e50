// The Unicode record layout and its text rules on arbitrary bytes: reading a record by
// position, building one from any texts (cut from the input at its NUL bytes), the display
// units, the widths and the folding of every field, and what the card is known by.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/card_identity.h"
#include "records/unicode_record.h"
#include "text/utf8.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::string_view withoutPadding(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// What any text gives: display units that cover it in order, a column or more each, showing
// valid UTF-8 and nothing a terminal would obey.
void checkUnits(std::string_view text) {
    const auto units = vk::unicode::displayUnits(text);
    std::size_t next = 0;
    int width = 0;
    for (const auto& unit : units) {
        check(unit.offset == next && unit.length > 0);
        check(unit.width >= 1);  // a cluster of spacing marks takes a column each
        check(vk::unicode::isValidUtf8(unit.shown) && !unit.shown.empty());
        for (std::size_t i = 0; i < unit.shown.size();) {
            const vk::utf8::Decoded c =
                vk::utf8::decodeNext(std::string_view(unit.shown).substr(i));
            check(!vk::unicode::isControl(c.codePoint) && !vk::unicode::isZeroWidth(c.codePoint));
            i += c.length;
        }
        next += unit.length;
        width += unit.width;
    }
    check(next == text.size());
    check(width == vk::unicode::columnWidth(text));
    check(vk::unicode::lastUnitOffset(text) == (units.empty() ? 0 : units.back().offset));
}

void checkAnyField(std::string_view field, const vk::unicode::FieldLimits& limits) {
    checkUnits(field);
    const std::string nfc = vk::unicode::toNfc(field);
    check(vk::unicode::isValidUtf8(nfc) && vk::unicode::toNfc(nfc) == nfc);
    const std::string folded = vk::unicode::foldForComparison(field);
    check(vk::unicode::foldForComparison(folded) == folded);
    if (const auto refusal = vk::unicode::checkField(field, limits)) {
        check(refusal->offset < field.size() && refusal->character <= refusal->offset);
        check(!refusal->message.empty());
    } else {
        check(vk::unicode::columnWidth(field) <= limits.columns && field.size() <= limits.bytes);
    }
}

// What a card is known by: a record of either kind, known by itself or by the classic form
// of its texts, which is known by itself; and a reference the history can write.
void checkIdentity(const std::string& record) {
    const std::string known = vk::identityRecord(record);
    check(known == record || known.size() == vk::kPackRecordLength);
    check(vk::identityRecord(known) == known);
    if (known != record) check(vk::isPackShaped(known));
    const std::string reference = vk::historyReference(record);
    check(vk::unicode::isValidUtf8(reference) && vk::unicode::isNfc(reference));
    check(vk::sameReference(reference, " " + reference + " "));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Read by position: each field from its own bytes, which it keeps when they are UTF-8.
    std::string padded(bytes.substr(0, vk::kUnicodeRecordLength));
    padded.resize(vk::kUnicodeRecordLength, ' ');
    const vk::UnicodeRecord record = vk::UnicodeRecord::fromBytes(bytes);
    std::array<std::string_view, 7> stored;
    stored[0] = std::string_view(padded).substr(0, vk::kUnicodeReferenceBytes);
    for (int k = 0; k < 6; ++k)
        stored[k + 1] =
            std::string_view(padded).substr(vk::unicodeLineOffset(k) + 1, vk::kUnicodeLineBytes);
    std::size_t invalid = 0;
    bool rebuilds = vk::isUnicodePackShaped(padded);
    for (int f = 0; f < 7; ++f) {
        const std::string& read = f == 0 ? record.reference : record.lines[f - 1];
        check(read == vk::unicode::validUtf8(stored[f]));
        invalid += vk::unicode::invalidByteCount(stored[f]);
        if (vk::unicode::isValidUtf8(stored[f])) check(read == stored[f]);
        const auto& limits = f == 0 ? vk::kUnicodeReferenceLimits : vk::kUnicodeLineLimits;
        checkAnyField(stored[f], limits);
        rebuilds =
            rebuilds && vk::unicode::isNfc(stored[f]) && !vk::checkUnicodeField(stored[f], limits);
    }
    check(static_cast<std::size_t>(record.invalidBytes) == invalid);
    checkIdentity(padded);
    // Valid fields build again to the same bytes.
    if (rebuilds) check(vk::buildUnicodeRecord(record.reference, record.lines).bytes == padded);

    // Any texts: a built record is 1,746 bytes of UTF-8 in the layout, its fields in NFC and
    // within their columns; a refused one names a field and holds no bytes.
    std::array<std::string, 7> texts;
    std::size_t start = 0;
    for (int f = 0; f < 7 && start <= size; ++f) {
        const std::size_t end = std::min(bytes.find('\0', start), size);
        texts[f] = std::string(bytes.substr(start, end - start));
        start = end + 1;
    }
    const std::array<std::string, 6> lines{texts[1], texts[2], texts[3],
                                           texts[4], texts[5], texts[6]};
    const vk::UnicodeRecordResult built = vk::buildUnicodeRecord(texts[0], lines);
    if (built) {
        checkIdentity(built.bytes);
        check(built.bytes.size() == vk::kUnicodeRecordLength);
        check(vk::unicode::isValidUtf8(built.bytes));
        check(vk::isUnicodePackShaped(built.bytes));
        const vk::UnicodeRecord again = vk::UnicodeRecord::fromBytes(built.bytes);
        check(again.invalidBytes == 0);
        for (int f = 0; f < 7; ++f) {
            const std::string& field = f == 0 ? again.reference : again.lines[f - 1];
            const std::string_view text = withoutPadding(field);
            check(text == vk::unicode::toNfc(withoutPadding(texts[f])));
            const auto& limits = f == 0 ? vk::kUnicodeReferenceLimits : vk::kUnicodeLineLimits;
            check(vk::unicode::columnWidth(text) <= limits.columns);
        }
    } else {
        check(built.bytes.empty() && built.field >= 0 && built.field < 7);
        check(vk::checkUnicodeField(texts[built.field], built.field == 0
                                                            ? vk::kUnicodeReferenceLimits
                                                            : vk::kUnicodeLineLimits)
                  .has_value());
    }

    // Counting: never negative, never past the bytes, and the kind of any name.
    std::int64_t length = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 8); ++i)
        length = static_cast<std::int64_t>((static_cast<std::uint64_t>(length) << 8) | data[i]);
    const std::int64_t count = vk::unicodeRecordCount(length);
    check(count >= 0);
    if (length > 0)
        check(count >= length / vk::kUnicodeRecordLength &&
              count <= length / vk::kUnicodeRecordLength + 1);
    if (vk::packKindOf(bytes)) check(bytes.size() >= 5);
    return 0;
}
