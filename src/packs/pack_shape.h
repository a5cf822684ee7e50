#pragma once
#include "platform/record_file.h"

namespace vk {

// Whether an open file is pack-shaped (isPackShaped of pack_record.h), read in chunks so
// that a large file is never read whole.
bool isPackShaped(const RecordFile& file);

}  // namespace vk
