/*
 * Builds classic and Unicode packs in memory, overwrites chosen bytes and compares what checkPack
 * reports and repairPack writes with exact expectations. Small helpers turn a card, line and
 * column, counted from 1, into a byte offset; damaged() writes there, and describedFindings()
 * turns the findings into strings. Two tables of cases go through check, repair and a second
 * repair, which must change nothing. Other tests look at the edge of plain text and at the
 * 120-card limit. The last one generates its packs, so it compares only how check and repair
 * relate, with no exact texts.
 */
#include "packtool/pack_check.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace vk::packtool {
namespace {

// Texts only on lines 1 and 2, with code page 437 letters above 127 that are ordinary
// characters, so that a padded partial record of 157 bytes or more is the whole record.
std::string record(int n) {
    // The number makes the cards of a pack differ, so a repair that mixed them up would show. Even
    // "JOHN 3:121" has only 10 characters, well within the 15 of the reference.
    return buildRecord("JOHN 3:" + std::to_string(n),
                       {"For God so loved the \x82world\xff ~",
                        "that he gave \x9b\xe1 his only Son", "", "", "", ""});
}

// Card k of the pack bears "JOHN 3:k", the same number the findings give it. A count of 0 gives an
// empty pack.
std::string cards(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += record(n);
    return bytes;
}

// A classic record is 15 bytes of reference and six lines of one separator and 70 bytes: 15 + 6 *
// 71 = 441. Cards count from 1, so card 3 starts at 882; a card 0 would wrap around to a huge
// offset.
std::size_t recordStart(int card) {
    return static_cast<std::size_t>(card - 1) * 441;
}
// Column 1 is the first byte of the record, hence the - 1: referenceAt(2, 12) is 441 + 11 = 452.
std::size_t referenceAt(int card, int column) {
    return recordStart(card) + column - 1;
}
std::size_t separatorOf(int card, int line) {
    return recordStart(card) + verseFieldOffset(line - 1);
}
// There is no - 1 here because the separator itself takes column 0 and the text columns 1 to 70.
// lineAt(1, 6, 70) is 370 + 70 = 440, the last byte of the record.
std::size_t lineAt(int card, int line, int column) {
    return separatorOf(card, line) + column;
}

// The offset counts from the start of the whole pack, not of a record, so it can come straight
// from the helpers above.
struct Damage {
    std::size_t at;
    char byte;
};

// The pack is taken by value, so the caller's healthy copy stays intact and can serve as the
// expected repair. at() throws for an offset past the end, so a miscounted position fails the test
// instead of writing outside the string.
std::string damaged(std::string bytes, std::initializer_list<Damage> damage) {
    for (const Damage& d : damage) bytes.at(d.at) = d.byte;
    return bytes;
}

// Findings are compared as a list of texts, so their order counts as much as their wording.
std::vector<std::string> describedFindings(std::string_view bytes) {
    std::vector<std::string> described;
    for (const Finding& finding : checkPack(bytes)) described.push_back(describe(finding));
    return described;
}

// The same, the pack read a few whole records at a time as versekit-pack reads big packs.
std::vector<std::string> describedInPieces(std::string_view bytes, std::size_t records) {
    std::vector<std::string> described;
    int card = 1;
    // Each piece but the last is a number of whole records; substr() stops at the end, so the last
    // may be shorter and end in a partial record. An empty pack gives no piece and so no findings.
    for (std::size_t offset = 0; offset < bytes.size(); offset += records * 441) {
        const std::string_view piece = bytes.substr(offset, records * 441);
        // The number of the piece's first card is passed along; without it each piece would count
        // its cards from 1 again.
        for (const Finding& finding : checkPack(piece, card))
            described.push_back(describe(finding));
        // Adding the full piece size is right even after a short piece, since a short piece is the
        // last.
        card += static_cast<int>(records);
    }
    return described;
}

// Warnings do not count here, and the one fault let through is the blank reference, which repair
// cannot fill in. The comparison uses the bare message, without the card and field that describe()
// puts before it.
bool onlyUnmendableFaults(std::string_view bytes) {
    for (const Finding& finding : checkPack(bytes))
        if (finding.fault && finding.message != "blank reference") return false;
    return true;
}

// One pack with its expected findings and changes, both in order, and the bytes expected after
// repair. Where changes is empty, repaired equals bytes: a warning or a blank reference alone must
// leave the pack untouched.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> findings;
    std::vector<std::string> changes;
    std::string repaired;
};

std::vector<Case> damageCases() {
    // Two whole cards, 882 bytes, so that damage can be told apart by card and a partial record
    // after them is card 3.
    const std::string healthy = cards(2);
    // Cut to various lengths for the partial records. The drill's limit lies at half a record,
    // 220.5 bytes: 220 are ignored and dropped, 221 are read and padded. The padded ones equal
    // this whole record because its texts end before byte 157.
    const std::string third = record(3);
    // Where a case cuts at lineAt(3, 5, 1), the offset is 882 + 15 + 4 * 71 + 1 = 1182, which
    // leaves 300 bytes of card 3. The damage placed at that very offset is cut off with the rest
    // and must not be reported.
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
        // Comparing inside EXPECT_TRUE keeps the raw bytes, control bytes among them, out of the
        // failure message; the case's name tells which pack it was.
        EXPECT_TRUE(repair.bytes == c.repaired) << c.name;
        // Repair must settle in one pass: its own result, repaired again, gives the same bytes and
        // no changes.
        const RepairResult again = repairPack(repair.bytes);
        EXPECT_TRUE(again.bytes == repair.bytes && again.changes.empty()) << c.name;
    }
}

// ---- Unicode packs

std::string unicodeRecord(const std::string& reference, std::vector<std::string> lines) {
    // Missing lines become empty and lines beyond the sixth are dropped, so callers name only the
    // lines they care about.
    lines.resize(6);
    std::array<std::string, 6> fixed;
    for (int k = 0; k < 6; ++k) fixed[k] = lines[k];
    const UnicodeRecordResult built = buildUnicodeRecord(reference, fixed);
    // A refused text fails the test but does not stop it, so the reference is printed to tell
    // which record could not be built.
    EXPECT_TRUE(built) << reference;
    return built.bytes;
}

// The counterpart of lineAt for records of 60 + 6 * 281 = 1746 bytes. The column counts bytes, not
// what a terminal shows: a Cyrillic letter takes two of them. unicodeLineAt(1, 6, 280) is the
// record's last byte.
std::size_t unicodeLineAt(int card, int line, int column) {
    return static_cast<std::size_t>(card - 1) * kUnicodeRecordLength + unicodeLineOffset(line - 1) +
           column;
}

// A field's bytes as they are, padded: what buildUnicodeRecord would refuse or change.
std::string withRawField(std::string record, std::size_t offset, std::size_t width,
                         const std::string& bytes) {
    // Exactly width bytes are replaced by width bytes, so everything after the field stays in
    // place. The bytes must not be longer than the field, as the subtraction is unsigned.
    record.replace(offset, width, bytes + std::string(width - bytes.size(), ' '));
    return record;
}

std::string withRawLine(std::string record, int line, const std::string& bytes) {
    // The + 1 steps over the separator, which stays as it was.
    return withRawField(std::move(record), unicodeLineOffset(line - 1) + 1, kUnicodeLineBytes,
                        bytes);
}

std::vector<std::string> describedFindings(std::string_view bytes, PackKind kind) {
    std::vector<std::string> described;
    for (const Finding& finding : checkPack(bytes, 1, kind)) described.push_back(describe(finding));
    return described;
}

// Each fault check finds in a Unicode field, repair mends: a field with any fault but its
// control bytes is written as the editor writes it back, every other field stays as it was.
TEST(PackCheck, RepairMendsEveryFaultOfAUnicodeFieldAsTheEditorWritesIt) {
    const std::string russian =
        unicodeRecord("Иоанна 3:16", {"Ибо так возлюбил Бог мир", "что отдал Сына"});
    const std::string korean = unicodeRecord("요한복음 3:16", {"하나님이 세상을 이처럼"});
    // The damaged field is usually on the first card, so the second shows that repair leaves other
    // records alone.
    const std::string healthy = russian + korean;
    const std::string deseret = "\U00010400";  // four bytes, one column
    std::string longLine;
    // Seventy characters of four bytes fill a line in both measures at once: 70 columns and 280
    // bytes.
    for (int k = 0; k < 70; ++k) longLine += deseret;
    const std::string third = unicodeRecord("A 1:1", {"x", "y", longLine});
    std::string cutLine;
    for (int k = 0; k < 62; ++k) cutLine += deseret;
    // 70 letters and a control byte: once the byte is a space the line has 71 columns, so one
    // repair must lead to the other and the last "b" goes.
    const std::string wide = std::string(35, 'a') + "\x01" + std::string(35, 'b');
    const std::string blank = unicodeRecord("", {"text"});
    // 71 columns as a terminal shows them, each vowel sign a column of its own (36 as
    // utf8proc measures).
    std::string devanagari = "a";
    // The cut to 70 columns keeps a letter and its vowel sign together. After "a" and 34 pairs 69
    // columns are used; the next pair would need columns 70 and 71, so it goes whole. That leaves
    // 1 + 34 * 6 = 205 bytes, at three bytes for each letter and sign.
    for (int k = 0; k < 35; ++k) devanagari += "रो";
    struct UnicodeCase {
        const char* name;
        std::string bytes;
        std::vector<std::string> findings;
        std::vector<std::string> changes;
        std::string repaired;
        // Empty by default, so that only the blank reference case has to spell out what repair
        // leaves to the user.
        std::vector<std::string> unmended = {};
    };
    const UnicodeCase cases[] = {
        {"healthy pack", healthy, {}, {}, healthy},
        {"control byte over the second byte of a letter",
         damaged(healthy, {{unicodeLineAt(1, 1, 40), '\x01'}}),
         {"card 1, line 1: control byte 0x01 at column 40",
          "card 1, line 1: 1 byte of invalid UTF-8 (shown as U+FFFD)"},
         {"card 1, line 1: 1 control byte replaced by a space",
          "card 1, line 1: 1 byte of invalid UTF-8 replaced by U+FFFD"},
         unicodeRecord("Иоанна 3:16", {"Ибо так возлюбил Бог \uFFFD ир", "что отдал Сына"}) +
             korean},
        {"right-to-left letters",
         withRawLine(russian, 2, "что שלום Сына") + korean,
         {"card 1, line 2: right-to-left character U+05E9 cannot be stored in a pack: terminals "
          "do not lay out right-to-left text"},
         {"card 1, line 2: 4 characters a pack refuses replaced by U+FFFD"},
         unicodeRecord("Иоанна 3:16",
                       {"Ибо так возлюбил Бог мир", "что \uFFFD\uFFFD\uFFFD\uFFFD Сына"}) +
             korean},
        {"a control byte that, as a space, makes the line too wide",
         withRawLine(russian, 2, wide) + korean,
         {"card 1, line 2: control byte 0x01 at column 36",
          "card 1, line 2: verse line wider than 70 columns"},
         {"card 1, line 2: 1 control byte replaced by a space",
          "card 1, line 2: cut to 70 columns"},
         unicodeRecord("Иоанна 3:16", {"Ибо так возлюбил Бог мир",
                                       std::string(35, 'a') + " " + std::string(34, 'b')}) +
             korean},
        {"a line of spacing vowel signs wider than the terminal's 70 columns",
         withRawLine(russian, 2, devanagari) + korean,
         {"card 1, line 2: verse line wider than 70 columns"},
         {"card 1, line 2: cut to 70 columns"},
         unicodeRecord("Иоанна 3:16",
                       {"Ибо так возлюбил Бог мир", devanagari.substr(0, 1 + 34 * 6)}) +
             korean},
        {"\"\\\" before a control character of Unicode's own",
         withRawLine(russian, 2, "a\\b\u0085c") + korean,
         {"card 1, line 2: warning: \"\\\" at column 2",
          "card 1, line 2: character U+0085 cannot be stored in a pack"},
         {"card 1, line 2: 2 characters a pack refuses replaced by U+FFFD"},
         unicodeRecord("Иоанна 3:16", {"Ибо так возлюбил Бог мир", "a\uFFFDb\uFFFDc"}) + korean},
        {"a combining mark that starts the reference",
         russian + withRawField(korean, 0, kUnicodeReferenceBytes, "\u0301JUAN 3:16"),
         {"card 2, reference: combining mark U+0301 cannot start a reference"},
         {"card 2, reference: 1 character a pack refuses replaced by U+FFFD"},
         russian + unicodeRecord("\uFFFDJUAN 3:16", {"하나님이 세상을 이처럼"})},
        {"a field not in NFC is a warning and left",
         withRawLine(russian, 2, "Cafe\u0301") + korean,
         {"card 1, line 2: warning: not in NFC"},
         {},
         withRawLine(russian, 2, "Cafe\u0301") + korean},
        {"a blank reference is reported, left and told",
         russian + blank,
         {"card 2, reference: blank reference"},
         {},
         russian + blank,
         {"card 2, reference: blank reference (not mended: give the card a reference in the "
          "editor)"}},
        {"a partial record the drill reads, cut inside a character",
         healthy + third.substr(0, 874),
         {"card 3: partial record of 874 bytes (the drill reads it as a card)",
          "card 3, line 3: 3 bytes of invalid UTF-8 (shown as U+FFFD)"},
         {"card 3: partial record of 874 bytes padded with spaces",
          "card 3, line 3: 3 bytes of invalid UTF-8 replaced by U+FFFD"},
         healthy + unicodeRecord("A 1:1", {"x", "y", cutLine + "\uFFFD\uFFFD\uFFFD"})},
    };
    for (const UnicodeCase& c : cases) {
        EXPECT_EQ(describedFindings(c.bytes, PackKind::Unicode), c.findings) << c.name;
        const RepairResult repair = repairPack(c.bytes, PackKind::Unicode);
        EXPECT_EQ(repair.changes, c.changes) << c.name;
        EXPECT_TRUE(repair.bytes == c.repaired) << c.name;
        // What repair could not mend has a list of its own, apart from the changes, so a fault
        // left in place is still told.
        EXPECT_EQ(repair.unmended, c.unmended) << c.name;
        // Checked again, the mended pack has nothing left to mend.
        for (const Finding& finding : checkPack(repair.bytes, 1, PackKind::Unicode))
            EXPECT_TRUE(!finding.fault || finding.message == "blank reference")
                << c.name << ": " << describe(finding);
        const RepairResult again = repairPack(repair.bytes, PackKind::Unicode);
        EXPECT_TRUE(again.bytes == repair.bytes && again.changes.empty()) << c.name;
    }
}

// A record of plain text is passed in one look: the records at the edge of plain text are
// told as field by field, both kinds, read whole and in pieces.
TEST(PackCheck, RecordsAtTheEdgeOfPlainTextAreToldAsEver) {
    // Both fields are full to the last column, 15 letters and 70 characters, so each damage below
    // starts from the widest record that is still plain.
    const std::string plain = unicodeRecord("ABCDEFGHIJKLMNO", {std::string(69, 'x') + "~"});
    // 70 columns but 140 bytes. One more letter makes 142 bytes, which still fit the field's 280,
    // so only counting columns can tell that the line is too wide.
    std::string e70;
    for (int k = 0; k < 70; ++k) e70 += "\u00e9";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> findings;
    } cases[] = {
        {"plain ASCII up to the last column", plain, {}},
        {"letters of the code page up to the last column", unicodeRecord("\u00c9", {e70}), {}},
        {"letters of the code page one column too many",
         withRawLine(plain, 1, e70 + "\u00e9"),
         {"card 1, line 1: verse line wider than 70 columns"}},
        {"a letter the code page lacks", unicodeRecord("A", {"\u0101"}), {}},
        {"a letter and its mark apart",
         withRawLine(plain, 1, "e\u0301"),
         {"card 1, line 1: warning: not in NFC"}},
        {"a reference one column too wide",
         withRawField(plain, 0, kUnicodeReferenceBytes, std::string(16, 'R')),
         {"card 1, reference: reference wider than 15 columns"}},
        {"a byte in the padding",
         damaged(plain, {{unicodeLineAt(1, 6, 280), 'z'}}),
         {"card 1, line 6: verse line wider than 70 columns"}},
        {"DEL",
         damaged(plain, {{unicodeLineAt(1, 1, 3), '\x7f'}}),
         {"card 1, line 1: control byte 0x7f at column 3"}},
        {"a backslash",
         damaged(plain, {{unicodeLineAt(1, 1, 3), '\\'}}),
         {"card 1, line 1: warning: \"\\\" at column 3"}},
        {"a missing separator",
         damaged(plain, {{unicodeLineAt(1, 4, 0), ' '}}),
         {"card 1, line 4: missing separator"}},
        {"a blank reference", unicodeRecord("", {"x"}), {"card 1, reference: blank reference"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> described;
        for (const Finding& f : checkPack(c.bytes, 1, PackKind::Unicode))
            described.push_back(describe(f));
        EXPECT_EQ(described, c.findings);
    }
    // The classic record at its edges: "~" and 0xFF plain, DEL a control byte.
    EXPECT_EQ(describedFindings(buildRecord("R", {"~\xff"})), std::vector<std::string>{});
    EXPECT_EQ(describedFindings(damaged(record(1), {{lineAt(1, 1, 1), '\x7f'}})),
              std::vector<std::string>{"card 1, line 1: control byte 0x7f at column 1"});
    EXPECT_EQ(describedFindings(damaged(record(1), {{referenceAt(1, 8), '\\'}})),
              std::vector<std::string>{"card 1, reference: warning: \"\\\" at column 8"});
}

TEST(PackCheck, WarnsOnceAboutCardsBeyondWhatTheDrillLoads) {
    // Expected once however many cards follow, and at card 121, the first one not loaded. A
    // partial record counts as a card only if the drill reads it: 221 bytes after 120 cards bring
    // the warning, 100 bytes do not.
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
        // Pieces of 1 and 120 records make card 121 the first of its piece, pieces of 7 put it
        // second, after card 120. The warning must come once in each division, though every call
        // of checkPack sees only its own piece.
        for (const std::size_t records : {1u, 7u, 120u})
            EXPECT_EQ(describedInPieces(c.bytes, records), c.findings) << c.name << records;
    }
    // Faults at places that matter to pieces of 7: card 7 ends the first piece, card 121 lies in
    // the eighteenth, and the single byte at the end is a partial card 131 in the last.
    const std::string faulty =
        damaged(cards(130), {{referenceAt(7, 1), '\x01'}, {separatorOf(121, 3), 'x'}}) + "\x07";
    EXPECT_EQ(describedInPieces(faulty, 7), describedFindings(faulty));
    // The warning about too many cards is no reason to change a pack.
    EXPECT_TRUE(repairPack(cards(125)).changes.empty());
}

// Repair leaves nothing that it could have mended, and check and repair agree on which
// packs need mending: a mix of noise and real packs with a few bytes damaged or cut.
TEST(PackCheck, RepairedPacksHaveOnlyUnmendableFaults) {
    // A fixed seed makes the rounds repeat from run to run, so a failing round can be looked at
    // again.
    std::mt19937 random(441120);
    auto below = [&](std::size_t n) {
        // Gives 0 to n - 1. n must be at least 1, since n - 1 would wrap around at 0.
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // The length is given because the second character is a zero byte, at which the plain
    // constructor would stop. The space matters too: it wipes out a separator but is harmless
    // within a text.
    const std::string trouble = std::string("\\\0\x07\x7f \x1b", 6);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        if (round % 2 == 0) {
            // Up to 1399 bytes of noise: nothing at all, a partial record alone, or as many as
            // three whole records and a rest.
            bytes.resize(below(1400));
            for (char& c : bytes) c = static_cast<char>(below(256));
        } else {
            bytes = cards(1 + static_cast<int>(below(3)));
            // None to five bytes are overwritten. The same place may be hit twice, and a byte may
            // be replaced by its equal, so a round can end with a healthy pack.
            for (std::size_t k = below(6); k > 0; --k)
                bytes[below(bytes.size())] = trouble[below(trouble.size())];
            // Half of these packs are cut. The + 1 lets the new length be anything from 0 to the
            // full size, both included.
            if (below(2) == 0) bytes.resize(below(bytes.size() + 1));
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) +
                     " bytes");
        const RepairResult repair = repairPack(bytes);
        // A partial record is either dropped or padded, so whole records must remain.
        EXPECT_EQ(repair.bytes.size() % 441, 0u);
        EXPECT_TRUE(onlyUnmendableFaults(repair.bytes));
        // Check and repair must agree in both directions: a change without a fault to mend fails
        // here, and so does a mendable fault without a change.
        EXPECT_EQ(repair.changes.empty(), onlyUnmendableFaults(bytes));
        // If repair lists no change, it must not have touched a byte.
        EXPECT_TRUE(!repair.changes.empty() || repair.bytes == bytes);
        const RepairResult again = repairPack(repair.bytes);
        EXPECT_TRUE(again.bytes == repair.bytes && again.changes.empty());
    }
}

}  // namespace
}  // namespace vk::packtool
