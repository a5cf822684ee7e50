// Converts arbitrary bytes as records of each kind into the other, and traps when a record
// laid out again byte for byte (plain text, most of a large pack's) comes out otherwise than
// its card does, or when the kind told from bytes in pieces is not the kind of them whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "packtool/formats.h"
#include "packtool/pack_shape.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace {

using vk::PackKind;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::string recordOf(std::string_view bytes, PackKind kind) {
    std::string record(bytes.substr(0, static_cast<std::size_t>(vk::recordLength(kind))));
    record.resize(static_cast<std::size_t>(vk::recordLength(kind)), ' ');
    return record;
}

void checkToUnicode(const std::string& classic) {
    using namespace vk::packtool;
    const vk::UnicodeRecordResult fast = unicodeRecordOf(classic);
    const vk::UnicodeRecordResult card = toUnicodeRecord(toUnicodeCard(fromRecord(classic)));
    check(fast.bytes == card.bytes && fast.refusal.has_value() == card.refusal.has_value());
    if (fast.refusal) check(fast.refusal->message == card.refusal->message);
}

void checkToClassic(const std::string& unicode, bool fold) {
    using namespace vk::packtool;
    const ClassicRecord fast = classicRecordOf(unicode, fold);
    const ClassicCard card = toClassicCard(fromRecord(unicode, PackKind::Unicode), fold);
    check(fast.bytes == (card.card ? toRecord(*card.card) : std::string()));
    check(fast.error.line == card.error.line && fast.error.column == card.error.column &&
          fast.error.message == card.error.message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkToUnicode(recordOf(input, PackKind::Classic));
    for (const bool fold : {false, true}) checkToClassic(recordOf(input, PackKind::Unicode), fold);
    // The first byte says where the pieces end.
    const std::size_t piece = size == 0 ? 1 : std::size_t{data[0]} % 64 + 1;
    vk::packtool::ShapeOfBytes shape;
    for (std::size_t at = 0; at < size; at += piece) shape.add(input.substr(at, piece));
    const PackKind whole = vk::isUnicodePackShaped(input) && !vk::isPackShaped(input)
                               ? PackKind::Unicode
                               : PackKind::Classic;
    check(shape.kind() == whole);
    return 0;
}
