#pragma once
#include "platform/record_file.h"
#include "records/pack_kind.h"

namespace vk {

// Whether an open file is pack-shaped (isPackShaped of pack_record.h, or of
// unicode_record.h for a Unicode pack), read in chunks so that a large file is never read
// whole.
bool isPackShaped(const RecordFile& file, PackKind kind = PackKind::Classic);

}  // namespace vk
