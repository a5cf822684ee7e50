#include "records/unicode_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace vk {
namespace {

using unicode::TextFault;

std::string spaces(std::size_t count) {
    return std::string(count, ' ');
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(UnicodeRecordCount, APartialRecordCountsPastTheHalf) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0},
        {441, 0},  // a whole classic record is not half of a Unicode one
        {873, 0},  // exactly half
        {874, 1},
        {1746, 1},
        {2 * 1746 + 873, 2},
        {2 * 1746 + 874, 3},
        {kMax, kMax / 1746 + (kMax % 1746 > 873)},
        {-1, 0},
    };
    for (auto [length, count] : cases) {
        EXPECT_EQ(unicodeRecordCount(length), count) << length;
        EXPECT_EQ(recordCount(PackKind::Unicode, length), count) << length;
    }
    EXPECT_EQ(recordCount(PackKind::Classic, 221), 1);
}

// Whole records of the kind's length, the partial last one filled with spaces as the
// program reads it, or left out when it is not past the half.
TEST(RecordsOf, SplitsEitherKindAsTheProgramCountsIt) {
    const struct {
        PackKind kind;
        std::string bytes;
        std::vector<std::string> records;
    } cases[] = {
        {PackKind::Classic, "", {}},
        {PackKind::Classic, std::string(441, 'a') + "bc", {std::string(441, 'a')}},
        {PackKind::Classic,
         std::string(441, 'a') + std::string(221, 'b'),
         {std::string(441, 'a'), std::string(221, 'b') + spaces(220)}},
        {PackKind::Unicode, std::string(1746, 'u'), {std::string(1746, 'u')}},
        {PackKind::Unicode, std::string(873, 'u'), {}},
        {PackKind::Unicode, std::string(874, 'u'), {std::string(874, 'u') + spaces(872)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordsOf(c.bytes, c.kind), c.records)
            << static_cast<int>(c.kind) << " " << c.bytes.size();
}

// A drill's bytes of a pack are its first 120 records, whatever follows; a partial record
// among them counts as recordsOf counts it.
TEST(DrillBytes, AreTheCardsADrillLoads) {
    for (const PackKind kind : {PackKind::Classic, PackKind::Unicode}) {
        const auto length = static_cast<std::size_t>(recordLength(kind));
        EXPECT_EQ(drillBytes(kind), 120 * length);
        const struct {
            std::size_t size;  // of the pack
            std::size_t cards;
        } cases[] = {
            {130 * length, 120},
            {120 * length + length / 2 + 1, 120},  // a partial 121st record is not read
            {119 * length + length / 2 + 1, 120},  // a partial 120th is the drill's last card
            {119 * length + length / 2, 119},
        };
        for (const auto& c : cases) {
            const std::string pack(c.size, 'x');
            const std::string_view loaded = std::string_view(pack).substr(0, drillBytes(kind));
            const std::vector<std::string> records = recordsOf(loaded, kind);
            EXPECT_EQ(records.size(), c.cards) << static_cast<int>(kind) << " " << c.size;
            EXPECT_EQ(static_cast<std::int64_t>(records.size()),
                      std::min<std::int64_t>(recordCount(kind, static_cast<std::int64_t>(c.size)),
                                             kCardCapacity))
                << static_cast<int>(kind) << " " << c.size;
        }
    }
}

TEST(BuildUnicodeRecord, LayoutOfAWrittenRecord) {
    const std::string reference = "Иоанн 1:1";
    const std::string first = "В начале было Слово, и Слово было у Бога";
    const std::string last = "太初有道，道與神同在，道就是神。";
    const UnicodeRecordResult built = buildUnicodeRecord(reference, {first, "", "", "", "", last});
    ASSERT_TRUE(built) << built.refusal->message;
    const std::string& record = built.bytes;
    ASSERT_EQ(record.size(), 1746u);
    EXPECT_TRUE(unicode::isValidUtf8(record));
    EXPECT_EQ(record.substr(0, 60), reference + spaces(60 - reference.size()));
    for (int offset : {60, 341, 622, 903, 1184, 1465}) EXPECT_EQ(record[offset], '\\') << offset;
    EXPECT_EQ(record.substr(61, 280), first + spaces(280 - first.size()));
    EXPECT_EQ(record.substr(342, 280), spaces(280));
    EXPECT_EQ(record.substr(1466), last + spaces(280 - last.size()));
    EXPECT_TRUE(isUnicodePackShaped(record));

    // Read back by position, padding included, and built again to the same bytes.
    const UnicodeRecord read = UnicodeRecord::fromBytes(record);
    EXPECT_EQ(read.reference, record.substr(0, 60));
    EXPECT_EQ(read.lines[0], record.substr(61, 280));
    EXPECT_EQ(read.lines[5], record.substr(1466));
    EXPECT_EQ(read.invalidBytes, 0);
    EXPECT_EQ(buildUnicodeRecord(read.reference, read.lines).bytes, record);
}

TEST(BuildUnicodeRecord, StoresNfcAndTakesTrailingSpacesAsPadding) {
    const UnicodeRecordResult built =
        buildUnicodeRecord("JEHOVA\u0301" + spaces(40), {"Cafe\u0301", "\u212B"});
    ASSERT_TRUE(built) << built.refusal->message;
    EXPECT_EQ(built.bytes.substr(0, 60), "JEHOV\u00C1" + spaces(53));
    EXPECT_EQ(built.bytes.substr(61, 6), "Caf\u00E9 ");
    EXPECT_EQ(built.bytes.substr(342, 3), "\u00C5 ");
    // Marks that compose fit in the bytes of the field, measured after NFC.
    EXPECT_FALSE(checkUnicodeField(repeated("e\u0301", 15), kUnicodeReferenceLimits));
}

TEST(BuildUnicodeRecord, RefusesWhatTheFieldsRefuseAndNamesTheField) {
    struct Case {
        std::string reference;
        std::array<std::string, 6> lines;
        int field;
        TextFault fault;
    };
    const std::string wide69 = repeated("a", 69) + "中";
    const Case cases[] = {
        {"John\t3:16", {}, 0, TextFault::Control},
        {"John 3:16", {"", "", "one \\ two"}, 3, TextFault::Separator},
        {"תהלים 23", {}, 0, TextFault::RightToLeft},
        {"Ps 23", {"", "", "", "", "", "a\u200Db"}, 6, TextFault::ZeroWidth},
        {"Ps 23", {"\xC3\x28"}, 1, TextFault::InvalidUtf8},
        {"요한복음 3:16 절", {}, 0, TextFault::TooWide},  // 16 columns
        {"Ps 23", {wide69}, 1, TextFault::TooWide},       // a wide character at column 70
        {"Ps 23", {"\u0301"}, 1, TextFault::MarkWithoutBase},
        {"Ps 23", {"", "a" + repeated("\u0323", 140)}, 2, TextFault::TooLong},
    };
    for (const Case& c : cases) {
        const UnicodeRecordResult built = buildUnicodeRecord(c.reference, c.lines);
        ASSERT_FALSE(built) << c.reference;
        EXPECT_TRUE(built.bytes.empty());
        EXPECT_EQ(built.field, c.field) << c.reference;
        EXPECT_EQ(built.refusal->fault, c.fault) << c.reference << ": " << built.refusal->message;
    }
}

TEST(UnicodeRecord, ReadsEachFieldFromItsOwnBytes) {
    std::string record = buildUnicodeRecord("Ps 23", {"Господь", "second"}).bytes;
    ASSERT_EQ(record.size(), 1746u);
    // A character cut by the separator: its lead byte ends the reference, the rest starts
    // the first line; neither joins across the separator.
    record.replace(59, 1, "\xE4");
    record.replace(61, 2, "\xB8\xAD");
    const UnicodeRecord read = UnicodeRecord::fromBytes(record);
    EXPECT_EQ(read.reference, "Ps 23" + spaces(54) + "\uFFFD");
    EXPECT_EQ(read.lines[0].substr(0, 6), "\uFFFD\uFFFD");
    EXPECT_EQ(read.lines[0].size(), 278 + 6u);
    EXPECT_EQ(read.lines[1], "second" + spaces(274));
    EXPECT_EQ(read.invalidBytes, 3);

    // A short text reads as if padded with spaces, a long one is cut to the record.
    const UnicodeRecord partial = UnicodeRecord::fromBytes(record.substr(0, 345));
    EXPECT_EQ(partial.lines[1], "sec" + spaces(277));
    EXPECT_EQ(partial.lines[5], spaces(280));
    EXPECT_EQ(UnicodeRecord::fromBytes(record + "extra").lines[5],
              UnicodeRecord::fromBytes(record).lines[5]);
}

TEST(UnicodePackShape, OnlyEmptyFilesAndFilesWithEverySeparatorInPlace) {
    const std::string one = buildUnicodeRecord("A", {}).bytes;
    const std::string two = one + buildUnicodeRecord("B", {}).bytes;
    std::string stray = two;
    stray[1746 + 622] = 'x';
    const std::string classic = buildRecord("A", {}) + buildRecord("B", {});
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {two, true},
        {two.substr(0, 1746 + 61), true},  // a partial last record with its first separator
        {two.substr(0, 1746 + 60), true},  // ... or ending before it
        {one.substr(0, 60), false},        // too short to hold a separator
        {stray, false},
        {classic, false},  // a classic pack is no Unicode pack
    };
    for (const auto& [bytes, shaped] : cases) {
        EXPECT_EQ(isUnicodePackShaped(bytes), shaped) << bytes.size() << " bytes";
        EXPECT_EQ(isPackShaped(PackKind::Unicode, bytes), shaped) << bytes.size() << " bytes";
    }
    EXPECT_TRUE(isPackShaped(PackKind::Classic, classic));
    EXPECT_FALSE(isPackShaped(PackKind::Classic, two));
}

TEST(PackKind, TheExtensionChoosesTheKind) {
    const std::pair<std::string, std::optional<PackKind>> cases[] = {
        {"MEMORY.PAK", PackKind::Classic},
        {"memory.pak", PackKind::Classic},
        {"MEMORY.PKU", PackKind::Unicode},
        {"Memory.pKu", PackKind::Unicode},
        {"A.PKU", PackKind::Unicode},
        {".PKU", std::nullopt},
        {"MEMORY.TXT", std::nullopt},
        {"MEMORY.PKUX", std::nullopt},
        {"PKU", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(packKindOf(name), kind) << name;
    EXPECT_EQ(recordLength(PackKind::Classic), 441);
    EXPECT_EQ(recordLength(PackKind::Unicode), 1746);
}

}  // namespace
}  // namespace vk
