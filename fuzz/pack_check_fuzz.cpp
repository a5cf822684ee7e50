// Checks and repairs arbitrary bytes as if they were a pack file, and traps when a repaired
// pack still holds something repair could have mended, is not whole records, or would be
// mended again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "packs/pack_record.h"
#include "packtool/pack_check.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Nothing can be put in a blank reference, so it is the one fault a repaired pack may keep.
bool onlyUnmendableFaults(std::string_view bytes) {
    for (const vk::packtool::Finding& finding : vk::packtool::checkPack(bytes))
        if (finding.fault && finding.message != "blank reference") return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool needsMending = !onlyUnmendableFaults(bytes);
    const vk::packtool::RepairResult repaired = vk::packtool::repairPack(bytes);

    check(repaired.bytes.size() % vk::kPackRecordLength == 0);
    check(onlyUnmendableFaults(repaired.bytes));
    // Check and repair agree on which packs need mending, and the others come back as they were.
    check(repaired.changes.empty() == !needsMending);
    check(needsMending || repaired.bytes == bytes);

    const vk::packtool::RepairResult again = vk::packtool::repairPack(repaired.bytes);
    check(again.bytes == repaired.bytes && again.changes.empty());
    return 0;
}
