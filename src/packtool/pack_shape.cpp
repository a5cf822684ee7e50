#include "packtool/pack_shape.h"

#include <array>

#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace vk::packtool {
namespace {

// Whether every separator position of a layout that lies in `piece`, which starts at
// `offset` of the file, holds the separator; one look at each, not at every byte.
template <std::size_t N>
bool separatorsHeld(std::string_view piece, std::size_t offset, std::size_t recordLength,
                    const std::array<std::size_t, N>& positions) {
    const std::size_t end = offset + piece.size();
    for (std::size_t record = offset / recordLength * recordLength; record < end;
         record += recordLength)
        for (const std::size_t position : positions) {
            const std::size_t at = record + position;
            if (at >= offset && at < end && piece[at - offset] != kLineSeparator) return false;
        }
    return true;
}

template <typename Offset>
constexpr std::array<std::size_t, 6> separatorPositions(Offset offsetOfLine) {
    std::array<std::size_t, 6> positions{};
    for (int k = 0; k < 6; ++k) positions[k] = static_cast<std::size_t>(offsetOfLine(k));
    return positions;
}

constexpr auto kClassicSeparators = separatorPositions(verseFieldOffset);
constexpr auto kUnicodeSeparators = separatorPositions(unicodeLineOffset);

}  // namespace

void ShapeOfBytes::add(std::string_view piece) {
    classic_ = classic_ && separatorsHeld(piece, length_, kPackRecordLength, kClassicSeparators);
    unicode_ = unicode_ && separatorsHeld(piece, length_, kUnicodeRecordLength, kUnicodeSeparators);
    length_ += piece.size();
}

PackKind ShapeOfBytes::kind() const {
    // As isPackShaped and isUnicodePackShaped have it.
    const bool classic = length_ == 0 || (length_ > kReferenceWidth && classic_);
    const bool unicode =
        length_ == 0 || (length_ > static_cast<std::size_t>(kUnicodeReferenceBytes) && unicode_);
    return unicode && !classic ? PackKind::Unicode : PackKind::Classic;
}

}  // namespace vk::packtool
