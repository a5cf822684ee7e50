// Checks and repairs arbitrary bytes as if they were a pack file, and traps when a repaired
// pack still holds something repair could have mended, is not whole records, would be
// mended again, or differs from the input anywhere repair has no business: a byte stays in
// place unless it is a separator restored or a control byte in a text turned into a space.
// Inputs of more than 120 records (-max_len) reach the warning of the drill's capacity.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_record.h"
#include "packtool/pack_check.h"
#include "program/session_state.h"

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

bool isSeparatorPosition(std::size_t offset) {
    const std::size_t inRecord = offset % vk::kPackRecordLength;
    return inRecord >= vk::kReferenceWidth &&
           (inRecord - vk::kReferenceWidth) % (vk::kVerseWidth + 1) == 0;
}

bool isControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7f;
}

// The repaired pack holds exactly the records the drill reads: a partial last record is
// kept, completed as a blank record's tail, when it counts as a card, and dropped when not.
void checkOnlyMendedBytesChanged(std::string_view bytes, std::string_view repaired) {
    const auto records = vk::recordCount(static_cast<std::int64_t>(bytes.size()));
    check(repaired.size() == static_cast<std::size_t>(records) * vk::kPackRecordLength);
    for (std::size_t i = 0; i < repaired.size(); ++i) {
        const char now = repaired[i];
        if (isSeparatorPosition(i))
            check(now == vk::kLineSeparator);
        else if (i >= bytes.size() || isControl(bytes[i]))
            check(now == ' ');
        else
            check(now == bytes[i]);
    }
}

// The capacity warning stands once, at the first card the drill leaves out, exactly when
// there is one.
void checkCapacityWarning(std::string_view bytes) {
    const std::vector<vk::packtool::Finding> findings = vk::packtool::checkPack(bytes);
    std::vector<int> warnedAt;
    for (const vk::packtool::Finding& finding : findings)
        if (!finding.fault && finding.message.rfind("the drill loads only", 0) == 0)
            warnedAt.push_back(finding.card);
    const bool over = vk::recordCount(static_cast<std::int64_t>(bytes.size())) > vk::kCardCapacity;
    check(warnedAt == (over ? std::vector<int>{vk::kCardCapacity + 1} : std::vector<int>{}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool needsMending = !onlyUnmendableFaults(bytes);
    const vk::packtool::RepairResult repaired = vk::packtool::repairPack(bytes);

    checkOnlyMendedBytesChanged(bytes, repaired.bytes);
    check(onlyUnmendableFaults(repaired.bytes));
    checkCapacityWarning(bytes);
    // Check and repair agree on which packs need mending, and the others come back as they were.
    check(repaired.changes.empty() == !needsMending);
    check(needsMending || repaired.bytes == bytes);

    const vk::packtool::RepairResult again = vk::packtool::repairPack(repaired.bytes);
    check(again.bytes == repaired.bytes && again.changes.empty());
    return 0;
}
