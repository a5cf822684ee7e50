/*
 * Counts, checks, reads and builds classic records purely by byte position. Reading and building
 * both fill what is short with spaces, so a record always comes out whole, whatever the input's
 * length.
 */
#include "records/pack_record.h"

namespace vk {

std::int64_t recordCount(std::int64_t length) {
    if (length <= 0) return 0;
    // 441 is odd: a remainder of 221 or more is past the half.
    return length / kPackRecordLength + (length % kPackRecordLength > kPackRecordLength / 2);
}

bool separatorsInPlace(std::string_view bytes, std::int64_t offset) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // `offset` lets a piece from the middle of a file be checked: its byte 527 is byte 86 of
        // the second record, a separator position since 86 - 15 is 71.
        const auto inRecord =
            static_cast<int>((offset + static_cast<std::int64_t>(i)) % kPackRecordLength);
        if (inRecord >= kReferenceWidth && (inRecord - kReferenceWidth) % (kVerseWidth + 1) == 0 &&
            bytes[i] != kLineSeparator)
            return false;
    }
    return true;
}

bool isPackShaped(std::string_view bytes) {
    if (bytes.empty()) return true;
    // Up to 15 bytes hold no separator position, so nothing could show the shape.
    return bytes.size() > kReferenceWidth && separatorsInPlace(bytes, 0);
}

PackRecord PackRecord::fromBytes(const std::string& bytes) {
    std::string padded = bytes.substr(0, kPackRecordLength);
    // Filling first keeps every substr below in range.
    padded.resize(kPackRecordLength, ' ');
    PackRecord record;
    record.reference = padded.substr(0, kReferenceWidth);
    for (int k = 0; k < 6; ++k)
        record.lines[k] = padded.substr(verseFieldOffset(k), kVerseWidth + 1);
    return record;
}

std::string buildRecord(const std::string& reference, const std::array<std::string, 6>& lines) {
    auto fitted = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    std::string record = fitted(reference, kReferenceWidth);
    for (const auto& line : lines) record += kLineSeparator + fitted(line, kVerseWidth);
    // 15 + 6 * 71 is already 441, so this last fit changes nothing while the widths agree.
    return fitted(record, kPackRecordLength);
}

}  // namespace vk
