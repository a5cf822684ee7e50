/*
 * Walks an open file from its start in chunks of whole records and gives up at the first chunk
 * whose separators are out of place.
 */
#include "packs/pack_shape.h"

#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace vk {

namespace {
constexpr std::size_t kChunkRecords = 256;
}

bool isPackShaped(const RecordFile& file, PackKind kind) {
    const std::int64_t length = file.length();
    // Must come before the next test, which would refuse a length of zero.
    if (length == 0) return true;
    const bool unicode = kind == PackKind::Unicode;
    if (length <= (unicode ? kUnicodeReferenceBytes : kReferenceWidth)) return false;
    // Whole records a chunk, so that every chunk starts where a record does.
    const std::size_t chunk = kChunkRecords * static_cast<std::size_t>(recordLength(kind));
    for (std::int64_t offset = 0; offset < length; offset += static_cast<std::int64_t>(chunk)) {
        const std::string bytes = file.readBytes(offset, chunk);
        // A read that yields nothing ends the walk early, and the chunks already checked decide
        // the answer.
        if (bytes.empty()) break;
        if (!(unicode ? unicodeSeparatorsInPlace(bytes, offset) : separatorsInPlace(bytes, offset)))
            return false;
    }
    return true;
}

}  // namespace vk
