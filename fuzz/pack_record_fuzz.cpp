// The pack record layout and counting on arbitrary bytes: reading a record by position,
// building one from any texts, counting records of any length, and the pack-shape test.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/pack_record.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const vk::PackRecord record = vk::PackRecord::fromBytes(bytes);
    check(record.reference.size() == vk::kReferenceWidth);
    for (const std::string& line : record.lines) check(line.size() == vk::kVerseWidth + 1u);

    // Any texts make a record of exactly the layout, separators in place.
    std::array<std::string, 6> lines;
    for (std::size_t k = 0; k < 6; ++k) lines[k] = bytes.substr(std::min(size, k * 13), 80);
    const std::string built = vk::buildRecord(bytes.substr(0, 20), lines);
    check(built.size() == vk::kPackRecordLength);
    for (int k = 0; k < 6; ++k) check(built[vk::verseFieldOffset(k)] == vk::kLineSeparator);
    check(vk::isPackShaped(built));
    check(vk::PackRecord::fromBytes(built).lines[0].substr(1) ==
          vk::buildRecord("", lines).substr(16, 70));

    // Counting: never negative, never past the bytes, and the same as by whole records.
    std::int64_t length = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 8); ++i)
        length = static_cast<std::int64_t>((static_cast<std::uint64_t>(length) << 8) | data[i]);
    const std::int64_t count = vk::recordCount(length);
    check(count >= 0);
    if (length > 0) {
        check(count <= length / vk::kPackRecordLength + 1);
        check(count >= length / vk::kPackRecordLength);
    }
    // The shape test agrees with itself when the bytes are looked at in two pieces.
    const std::size_t cut = size / 2;
    check(vk::isPackShaped(bytes) ==
          (bytes.empty() || (size > vk::kReferenceWidth &&
                             vk::separatorsInPlace(std::string_view(bytes).substr(0, cut), 0) &&
                             vk::separatorsInPlace(std::string_view(bytes).substr(cut),
                                                   static_cast<std::int64_t>(cut)))));
    return 0;
}
