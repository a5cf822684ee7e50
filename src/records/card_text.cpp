#include "records/card_text.h"

#include <cassert>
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

bool isCharacterFault(unicode::TextFault fault) {
    return fault != unicode::TextFault::TooWide && fault != unicode::TextFault::TooLong;
}

}  // namespace

std::string fillToColumns(std::string_view text, int columns) {
    std::string filled(text);
    filled.append(static_cast<std::size_t>(std::max(0, columns - unicode::columnWidth(text))), ' ');
    return filled;
}

std::string shownField(std::string_view stored, const unicode::FieldLimits& limits) {
    std::string text(withoutFill(unicode::validUtf8(stored)));
    const unicode::FieldLimits anyLength{limits.name, std::numeric_limits<int>::max(),
                                         std::numeric_limits<std::size_t>::max()};
    while (const auto refusal = unicode::checkField(text, anyLength)) {
        if (!isCharacterFault(refusal->fault)) break;
        const std::size_t length =
            utf8::decodeNext(std::string_view(text).substr(refusal->offset)).length;
        text.replace(refusal->offset, length, kReplacementBytes);
    }
    std::string shown;
    int columns = 0;
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(text)) {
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
    for (int k = 0; k < kVerseLines; ++k)
        texts.lines[k] = kLineSeparator + shownField(fields.lines[k], kUnicodeLineLimits);
    return texts;
}

std::string recordOf(PackKind kind, const std::string& reference,
                     const std::array<std::string, kVerseLines>& lines) {
    if (kind == PackKind::Classic) return buildRecord(reference, lines);
    std::array<std::string, kVerseLines> storable;
    // Composed before they are cut: NFC lengthens a few characters (U+0958 is U+0915 U+093C),
    // and a text cut first might no longer fit its field once composed.
    for (int k = 0; k < kVerseLines; ++k)
        storable[k] = shownField(unicode::toNfc(lines[k]), kUnicodeLineLimits);
    UnicodeRecordResult built = buildUnicodeRecord(
        shownField(unicode::toNfc(reference), kUnicodeReferenceLimits), storable);
    // shownField leaves nothing a field refuses; NFC never widens a text.
    assert(built);
    if (!built) built = buildUnicodeRecord("", {});
    return std::move(built.bytes);
}

std::string cardTextUtf8(PackKind kind, std::string_view text) {
    const std::string_view trimmed = withoutFill(text);
    return kind == PackKind::Unicode ? std::string(trimmed) : cp437::toUtf8(trimmed);
}

}  // namespace vk
