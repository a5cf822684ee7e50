#include "packtool/pack_check.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "packs/pack_record.h"

namespace vk::packtool {
namespace {

// Texts only on lines 1 and 2, with code page 437 letters above 127 that are ordinary
// characters, so that a padded partial record of 157 bytes or more is the whole record.
std::string record(int n) {
    return buildRecord("JOHN 3:" + std::to_string(n),
                       {"For God so loved the \x82world\xff ~",
                        "that he gave \x9b\xe1 his only Son", "", "", "", ""});
}

std::string cards(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += record(n);
    return bytes;
}

std::size_t recordStart(int card) {
    return static_cast<std::size_t>(card - 1) * 441;
}
std::size_t referenceAt(int card, int column) {
    return recordStart(card) + column - 1;
}
std::size_t separatorOf(int card, int line) {
    return recordStart(card) + verseFieldOffset(line - 1);
}
std::size_t lineAt(int card, int line, int column) {
    return separatorOf(card, line) + column;
}

struct Damage {
    std::size_t at;
    char byte;
};

std::string damaged(std::string bytes, std::initializer_list<Damage> damage) {
    for (const Damage& d : damage) bytes.at(d.at) = d.byte;
    return bytes;
}

std::vector<std::string> describedFindings(std::string_view bytes) {
    std::vector<std::string> described;
    for (const Finding& finding : checkPack(bytes)) described.push_back(describe(finding));
    return described;
}

// The same, the pack read a few whole records at a time as versekit-pack reads big packs.
std::vector<std::string> describedInPieces(std::string_view bytes, std::size_t records) {
    std::vector<std::string> described;
    int card = 1;
    for (std::size_t offset = 0; offset < bytes.size(); offset += records * 441) {
        const std::string_view piece = bytes.substr(offset, records * 441);
        for (const Finding& finding : checkPack(piece, card))
            described.push_back(describe(finding));
        card += static_cast<int>(records);
    }
    return described;
}

bool onlyUnmendableFaults(std::string_view bytes) {
    for (const Finding& finding : checkPack(bytes))
        if (finding.fault && finding.message != "blank reference") return false;
    return true;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> findings;
    std::vector<std::string> changes;
    std::string repaired;
};

std::vector<Case> damageCases() {
    const std::string healthy = cards(2);
    const std::string third = record(3);
    return {
        {"healthy pack", healthy, {}, {}, healthy},
        {"empty pack", "", {}, {}, ""},
        {"missing separator",
         damaged(healthy, {{separatorOf(2, 3), ' '}}),
         {"card 2, line 3: missing separator"},
         {"card 2, line 3: separator restored"},
         healthy},
        {"control byte where a separator belongs is a missing separator only",
         damaged(healthy, {{separatorOf(1, 1), '\0'}}),
         {"card 1, line 1: missing separator"},
         {"card 1, line 1: separator restored"},
         healthy},
        {"control byte in a line",
         damaged(healthy, {{lineAt(1, 2, 40), '\x07'}}),
         {"card 1, line 2: control byte 0x07 at column 40"},
         {"card 1, line 2: 1 control byte replaced by a space"},
         healthy},
        {"several control bytes in one line, the last byte of the record among them",
         damaged(healthy,
                 {{lineAt(2, 6, 1), '\0'}, {lineAt(2, 6, 30), '\t'}, {lineAt(2, 6, 70), '\x7f'}}),
         {"card 2, line 6: control bytes 0x00 at column 1, 0x09 at column 30, 0x7f at column 70"},
         {"card 2, line 6: 3 control bytes replaced by spaces"},
         healthy},
        {"control byte in the reference",
         damaged(healthy, {{referenceAt(1, 15), '\x1b'}}),
         {"card 1, reference: control byte 0x1b at column 15"},
         {"card 1, reference: 1 control byte replaced by a space"},
         healthy},
        {"blank reference is reported and left",
         record(1) + buildRecord("", {"text"}),
         {"card 2, reference: blank reference"},
         {},
         record(1) + buildRecord("", {"text"})},
        {"backslashes in texts are warnings and left",
         damaged(healthy,
                 {{lineAt(1, 4, 10), '\\'}, {lineAt(1, 4, 12), '\\'}, {referenceAt(2, 12), '\\'}}),
         {"card 1, line 4: warning: \"\\\" at columns 10, 12",
          "card 2, reference: warning: \"\\\" at column 12"},
         {},
         damaged(healthy,
                 {{lineAt(1, 4, 10), '\\'}, {lineAt(1, 4, 12), '\\'}, {referenceAt(2, 12), '\\'}})},
        {"several faults come in card order, the separator before its line's text",
         damaged(healthy, {{separatorOf(2, 1), 'x'},
                           {lineAt(2, 1, 70), '\x01'},
                           {lineAt(1, 6, 3), '\x02'},
                           {separatorOf(1, 2), ' '}}),
         {"card 1, line 2: missing separator", "card 1, line 6: control byte 0x02 at column 3",
          "card 2, line 1: missing separator", "card 2, line 1: control byte 0x01 at column 70"},
         {"card 1, line 2: separator restored",
          "card 1, line 6: 1 control byte replaced by a space",
          "card 2, line 1: separator restored",
          "card 2, line 1: 1 control byte replaced by a space"},
         healthy},
        {"partial record of 100 bytes",
         healthy + third.substr(0, 100),
         {"card 3: partial record of 100 bytes (the drill ignores it)"},
         {"card 3: partial record of 100 bytes dropped"},
         healthy},
        {"partial record of 300 bytes",
         healthy + third.substr(0, 300),
         {"card 3: partial record of 300 bytes (the drill reads it as a card)"},
         {"card 3: partial record of 300 bytes padded with spaces"},
         healthy + third},
        {"partial record of 220 bytes",
         healthy + third.substr(0, 220),
         {"card 3: partial record of 220 bytes (the drill ignores it)"},
         {"card 3: partial record of 220 bytes dropped"},
         healthy},
        {"partial record of 221 bytes",
         healthy + third.substr(0, 221),
         {"card 3: partial record of 221 bytes (the drill reads it as a card)"},
         {"card 3: partial record of 221 bytes padded with spaces"},
         healthy + third},
        {"partial record ending just before a separator position",
         third.substr(0, 86),
         {"card 1: partial record of 86 bytes (the drill ignores it)"},
         {"card 1: partial record of 86 bytes dropped"},
         ""},
        {"partial record ending on a wrong separator",
         third.substr(0, 86) + "x",
         {"card 1: partial record of 87 bytes (the drill ignores it)",
          "card 1, line 2: missing separator"},
         {"card 1: partial record of 87 bytes dropped"},
         ""},
        {"damage in a padded partial record is mended too, damage past its end is not there",
         damaged(healthy + third, {{lineAt(3, 4, 5), '\x03'}, {lineAt(3, 5, 1), '\x04'}})
             .substr(0, lineAt(3, 5, 1)),
         {"card 3: partial record of 300 bytes (the drill reads it as a card)",
          "card 3, line 4: control byte 0x03 at column 5"},
         {"card 3: partial record of 300 bytes padded with spaces",
          "card 3, line 4: 1 control byte replaced by a space"},
         healthy + third},
        {"partial reference of spaces is blank",
         healthy + "     ",
         {"card 3: partial record of 5 bytes (the drill ignores it)",
          "card 3, reference: blank reference"},
         {"card 3: partial record of 5 bytes dropped"},
         healthy},
        {"a text file is no pack",
         "Notes\n",
         {"card 1: partial record of 6 bytes (the drill ignores it)",
          "card 1, reference: control byte 0x0a at column 6"},
         {"card 1: partial record of 6 bytes dropped"},
         ""},
    };
}

TEST(PackCheck, FindsEachFaultAndRepairMendsIt) {
    for (const Case& c : damageCases()) {
        EXPECT_EQ(describedFindings(c.bytes), c.findings) << c.name;
        const RepairResult repair = repairPack(c.bytes);
        EXPECT_EQ(repair.changes, c.changes) << c.name;
        EXPECT_TRUE(repair.bytes == c.repaired) << c.name;
        const RepairResult again = repairPack(repair.bytes);
        EXPECT_TRUE(again.bytes == repair.bytes && again.changes.empty()) << c.name;
    }
}

TEST(PackCheck, WarnsOnceAboutCardsBeyondWhatTheDrillLoads) {
    const std::string warning = "card 121: warning: the drill loads only the first 120 cards";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> findings;
    } cases[] = {
        {"120 cards", cards(120), {}},
        {"121 cards", cards(121), {warning}},
        {"125 cards", cards(125), {warning}},
        {"120 cards and a partial card",
         cards(120) + record(121).substr(0, 221),
         {"card 121: partial record of 221 bytes (the drill reads it as a card)", warning}},
        {"120 cards and a partial record the drill ignores",
         cards(120) + record(121).substr(0, 100),
         {"card 121: partial record of 100 bytes (the drill ignores it)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describedFindings(c.bytes), c.findings) << c.name;
        for (const std::size_t records : {1u, 7u, 120u})
            EXPECT_EQ(describedInPieces(c.bytes, records), c.findings) << c.name << records;
    }
    const std::string faulty =
        damaged(cards(130), {{referenceAt(7, 1), '\x01'}, {separatorOf(121, 3), 'x'}}) + "\x07";
    EXPECT_EQ(describedInPieces(faulty, 7), describedFindings(faulty));
    EXPECT_TRUE(repairPack(cards(125)).changes.empty());
}

// Repair leaves nothing that it could have mended, and check and repair agree on which
// packs need mending: a mix of noise and real packs with a few bytes damaged or cut.
TEST(PackCheck, RepairedPacksHaveOnlyUnmendableFaults) {
    std::mt19937 random(441120);
    auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const std::string trouble = std::string("\\\0\x07\x7f \x1b", 6);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        if (round % 2 == 0) {
            bytes.resize(below(1400));
            for (char& c : bytes) c = static_cast<char>(below(256));
        } else {
            bytes = cards(1 + static_cast<int>(below(3)));
            for (std::size_t k = below(6); k > 0; --k)
                bytes[below(bytes.size())] = trouble[below(trouble.size())];
            if (below(2) == 0) bytes.resize(below(bytes.size() + 1));
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) +
                     " bytes");
        const RepairResult repair = repairPack(bytes);
        EXPECT_EQ(repair.bytes.size() % 441, 0u);
        EXPECT_TRUE(onlyUnmendableFaults(repair.bytes));
        EXPECT_EQ(repair.changes.empty(), onlyUnmendableFaults(bytes));
        EXPECT_TRUE(!repair.changes.empty() || repair.bytes == bytes);
        const RepairResult again = repairPack(repair.bytes);
        EXPECT_TRUE(again.bytes == repair.bytes && again.changes.empty());
    }
}

}  // namespace
}  // namespace vk::packtool
