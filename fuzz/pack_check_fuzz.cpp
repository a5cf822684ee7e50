// Checks and repairs arbitrary bytes as if they were a pack file, of each kind in turn, and
// traps when a repaired pack still holds something repair could have mended, is not whole
// records, would be mended again, or differs from the input anywhere repair has no business:
// a byte stays in place unless it is a separator restored or a control byte in a text turned
// into a space, or it lies in a field of a Unicode pack that had another fault, which is
// written as the editor writes it back. Inputs of more than 120 records (-max_len) reach the
// warning of the drill's capacity.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/pack_check.h"
#include "program/session_state.h"
#include "records/card_text.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace {

using vk::PackKind;
using vk::packtool::Finding;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Nothing can be put in a blank reference, so it is the one fault a repaired pack may keep.
bool isUnmendable(const Finding& finding) {
    return finding.message == "blank reference";
}

std::size_t mendableFaults(const std::vector<Finding>& findings) {
    std::size_t faults = 0;
    for (const Finding& finding : findings) faults += finding.fault && !isUnmendable(finding);
    return faults;
}

bool isControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7f;
}

struct FieldSpan {
    Finding::Place place;
    int line;  // 1..6 for a verse line
    std::size_t offset;
    std::size_t width;
};

std::vector<FieldSpan> fieldsOf(PackKind kind) {
    const bool unicode = kind == PackKind::Unicode;
    std::vector<FieldSpan> fields{
        {Finding::Place::Reference, 0, 0,
         static_cast<std::size_t>(unicode ? vk::kUnicodeReferenceBytes : vk::kReferenceWidth)}};
    for (int k = 0; k < 6; ++k)
        fields.push_back(
            {Finding::Place::Line, k + 1,
             static_cast<std::size_t>(unicode ? vk::unicodeLineOffset(k)
                                              : vk::verseFieldOffset(k)) +
                 1,
             static_cast<std::size_t>(unicode ? vk::kUnicodeLineBytes : vk::kVerseWidth)});
    return fields;
}

std::string_view withoutFill(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// What check found in the text of one field (a missing separator belongs to the record).
struct FieldFaults {
    bool controls = false;
    bool other = false;  // in a Unicode field: invalid UTF-8 or a character it refuses
};

FieldFaults faultsOf(const std::vector<const Finding*>& ofCard, const FieldSpan& field) {
    FieldFaults faults;
    for (const Finding* finding : ofCard) {
        const Finding& f = *finding;
        if (f.place != field.place || f.line != field.line || !f.fault) continue;
        if (f.message == "missing separator" || isUnmendable(f)) continue;
        if (f.message.rfind("control byte", 0) == 0)
            faults.controls = true;
        else
            faults.other = true;
    }
    return faults;
}

// Record by record and field by field, the repaired pack holds exactly the records the drill
// reads (a partial last record completed as a blank record's tail when it counts as a card,
// dropped when not), and only the bytes repair mends have changed.
void checkOnlyMendedBytesChanged(std::string_view bytes, const std::vector<Finding>& findings,
                                 std::string_view repaired, PackKind kind) {
    const auto length = static_cast<std::size_t>(vk::recordLength(kind));
    const auto records = vk::recordCount(kind, static_cast<std::int64_t>(bytes.size()));
    check(repaired.size() == static_cast<std::size_t>(records) * length);
    static const std::string kBlankClassic = vk::buildRecord("", {});
    static const std::string kBlankUnicode = vk::buildUnicodeRecord("", {}).bytes;
    const std::string& blank = kind == PackKind::Unicode ? kBlankUnicode : kBlankClassic;
    std::vector<std::vector<const Finding*>> byCard(static_cast<std::size_t>(records) + 1);
    for (const Finding& f : findings)
        if (static_cast<std::size_t>(f.card) <= static_cast<std::size_t>(records))
            byCard[static_cast<std::size_t>(f.card)].push_back(&f);
    for (std::size_t n = 0; n < static_cast<std::size_t>(records); ++n) {
        std::string was(bytes.substr(n * length, length));
        was.append(blank, was.size());
        const std::string_view now = repaired.substr(n * length, length);
        for (const FieldSpan& field : fieldsOf(kind)) {
            if (field.place == Finding::Place::Line)
                check(now[field.offset - 1] == vk::kLineSeparator);
            const std::string_view before = std::string_view(was).substr(field.offset, field.width);
            const std::string_view after = now.substr(field.offset, field.width);
            const FieldFaults faults = faultsOf(byCard[n + 1], field);
            std::string spaced(before);
            for (char& c : spaced)
                if (isControl(c)) c = ' ';
            if (!faults.other) {
                check(after == spaced);
                check(faults.controls || after == before);
                continue;
            }
            check(kind == PackKind::Unicode);
            const vk::unicode::FieldLimits& limits = field.place == Finding::Place::Reference
                                                         ? vk::kUnicodeReferenceLimits
                                                         : vk::kUnicodeLineLimits;
            const std::string_view mended = withoutFill(after);
            check(vk::unicode::isNfc(mended) && !vk::checkUnicodeField(mended, limits));
            // As the editor writes the field back, wherever composing has nothing to change.
            const std::string shown(withoutFill(vk::shownField(spaced, limits)));
            if (vk::unicode::isNfc(vk::unicode::validUtf8(spaced)) && vk::unicode::isNfc(shown) &&
                !vk::checkUnicodeField(shown, limits))
                check(mended == shown);
        }
    }
}

// The capacity warning stands once, at the first card the drill leaves out, exactly when
// there is one.
void checkCapacityWarning(std::string_view bytes, const std::vector<Finding>& findings,
                          PackKind kind) {
    std::vector<int> warnedAt;
    for (const Finding& finding : findings)
        if (!finding.fault && finding.message.rfind("the drill loads only", 0) == 0)
            warnedAt.push_back(finding.card);
    const bool over =
        vk::recordCount(kind, static_cast<std::int64_t>(bytes.size())) > vk::kCardCapacity;
    check(warnedAt == (over ? std::vector<int>{vk::kCardCapacity + 1} : std::vector<int>{}));
}

void checkRepair(std::string_view bytes, PackKind kind) {
    const std::vector<Finding> before = vk::packtool::checkPack(bytes, 1, kind);
    const bool needsMending = mendableFaults(before) > 0;
    const vk::packtool::RepairResult repaired = vk::packtool::repairPack(bytes, kind);
    const std::vector<Finding> after = vk::packtool::checkPack(repaired.bytes, 1, kind);

    checkOnlyMendedBytesChanged(bytes, before, repaired.bytes, kind);
    check(mendableFaults(after) == 0);
    checkCapacityWarning(bytes, before, kind);
    // Check and repair agree on which packs need mending, and the others come back as they were.
    check(repaired.changes.empty() == !needsMending);
    check(needsMending || repaired.bytes == bytes);
    // What is left is told: one note for each fault check still finds.
    check(repaired.unmended.size() ==
          static_cast<std::size_t>(
              std::count_if(after.begin(), after.end(), [](const Finding& f) { return f.fault; })));

    const vk::packtool::RepairResult again = vk::packtool::repairPack(repaired.bytes, kind);
    check(again.bytes == repaired.bytes && again.changes.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkRepair(bytes, PackKind::Classic);
    checkRepair(bytes, PackKind::Unicode);
    return 0;
}
