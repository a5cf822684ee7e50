#include "packs/pack_shape.h"

#include "packs/pack_record.h"

namespace vk {

namespace {
constexpr std::size_t kChunk = 256 * kPackRecordLength;
}

bool isPackShaped(const RecordFile& file) {
    const std::int64_t length = file.length();
    if (length == 0) return true;
    if (length <= kReferenceWidth) return false;
    for (std::int64_t offset = 0; offset < length; offset += kChunk) {
        const std::string chunk = file.readBytes(offset, kChunk);
        if (chunk.empty()) break;
        if (!separatorsInPlace(chunk, offset)) return false;
    }
    return true;
}

}  // namespace vk
