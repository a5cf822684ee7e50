/*
 * Checks that the direct conversions between classic and Unicode records agree with the longer way
 * through a card. unicodeRecordOf and classicRecordOf take record bytes; the other way reads a
 * card with fromRecord, converts it and lays it out again. Both must give the same bytes or the
 * same refusal, so a change to one way has to be matched in the other. Chosen records cover the
 * edges of the fields, and a sweep covers all 256 byte values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packtool/formats.h"

namespace vk::packtool {
namespace {

// Takes at most six lines, the size of the fixed array; those not given stay empty.
std::string unicodeRecord(const std::string& reference, const std::vector<std::string>& lines) {
    std::array<std::string, 6> fixed;
    for (std::size_t k = 0; k < lines.size(); ++k) fixed[k] = lines[k];
    return buildUnicodeRecord(reference, fixed).bytes;
}

// The classic counterpart, under the same limit of six lines; the texts are code page bytes, not
// UTF-8.
std::string classicRecord(const std::string& reference, const std::vector<std::string>& lines) {
    std::array<std::string, 6> fixed;
    for (std::size_t k = 0; k < lines.size(); ++k) fixed[k] = lines[k];
    return buildRecord(reference, fixed);
}

// Changes a finished record, so that a byte can stand where the builders were not asked to put it.
// The record is taken by value and the caller's stays as it was; an offset past its end throws.
std::string withByte(std::string record, std::size_t at, char byte) {
    record.at(at) = byte;
    return record;
}

// A record is converted as its card is, whether it is laid out again byte for byte (plain
// ASCII) or read as a card: the same bytes, the same refusal.
TEST(Kinds, ARecordIsConvertedAsItsCard) {
    // Fills the reference to its 15 columns and the first line to its 70, ending in ~, the last
    // printable ASCII character. Byte 15 is then the separator, and byte 20 lies in the first
    // line.
    const std::string plain = classicRecord("ABCDEFGHIJKLMNO", {std::string(69, 'x') + "~", "b"});
    const struct {
        const char* name;
        std::string record;
    } classic[] = {
        {"plain ASCII to the last column", plain},
        {"a blank reference and blank lines", classicRecord("", {})},
        {"a code page letter", classicRecord("R\x82", {"caf\x82"})},
        {"DEL", withByte(plain, 20, '\x7f')},
        {"a control byte", withByte(plain, 3, '\x07')},
        {"a backslash in a line", withByte(plain, 20, '\\')},
        {"a separator missing", withByte(plain, 15, 'x')},
    };
    for (const auto& c : classic) {
        SCOPED_TRACE(c.name);
        const UnicodeRecordResult fast = unicodeRecordOf(c.record);
        const UnicodeRecordResult card = toUnicodeRecord(toUnicodeCard(fromRecord(c.record)));
        EXPECT_EQ(fast.bytes, card.bytes);
        // Whether there is a refusal is compared first, as the messages can be read only when both
        // ways have one.
        EXPECT_EQ(fast.refusal.has_value(), card.refusal.has_value());
        if (fast.refusal && card.refusal) {
            EXPECT_EQ(fast.refusal->message, card.refusal->message);
        }
    }
    // In a Unicode record the first line begins at byte 61, so 61 + 70 is the first byte beyond 70
    // ASCII columns. The reference field likewise goes on past byte 15.
    const std::string unicodePlain =
        unicodeRecord("ABCDEFGHIJKLMNO", {std::string(69, 'x') + "~", "b"});
    const struct {
        const char* name;
        std::string record;
    } unicode[] = {
        {"plain ASCII to the last column", unicodePlain},
        {"a blank reference and blank lines", unicodeRecord("", {})},
        {"a reference past 15 columns", withByte(unicodePlain, 15, 'P')},
        {"a line past 70 columns", withByte(unicodePlain, 61 + 70, 'z')},
        {"the last byte of the padding", withByte(unicodePlain, kUnicodeRecordLength - 1, 'z')},
        {"a letter the code page holds", unicodeRecord("R", {"caf\u00e9"})},
        {"a letter it lacks", unicodeRecord("R", {"JEHOV\u00c1"})},
        {"DEL", withByte(unicodePlain, 62, '\x7f')},
        {"a backslash", withByte(unicodePlain, 62, '\\')},
    };
    for (const auto& c : unicode) {
        // Folding decides whether Á is refused or becomes A, so both settings must agree.
        for (const bool fold : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fold ? ", folded" : ""));
            const ClassicRecord fast = classicRecordOf(c.record, fold);
            const ClassicCard card = toClassicCard(fromRecord(c.record, PackKind::Unicode), fold);
            // A refused card has no record to lay out, and the direct way must then give empty
            // bytes.
            EXPECT_EQ(fast.bytes, card.card ? toRecord(*card.card) : std::string());
            EXPECT_EQ(fast.error.line, card.error.line);
            EXPECT_EQ(fast.error.column, card.error.column);
            EXPECT_EQ(fast.error.message, card.error.message);
        }
    }
}

// Every byte of the code page, its field full of it, converted both ways as its card is.
TEST(Kinds, EveryCodePageCharacterIsConvertedAsItsCard) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // The byte fills the reference and the first line; in the second line it follows an ASCII
        // letter, so it is also met after plain text.
        const std::string run(70, static_cast<char>(b));
        const std::string classic = classicRecord(run.substr(0, 15), {run, "a" + run.substr(1)});
        const UnicodeRecordResult fast = unicodeRecordOf(classic);
        const UnicodeRecordResult card = toUnicodeRecord(toUnicodeCard(fromRecord(classic)));
        ASSERT_EQ(fast.bytes, card.bytes);
        ASSERT_EQ(fast.refusal.has_value(), card.refusal.has_value());
        // A refused record leaves nothing to convert back.
        if (!fast) continue;
        // No folding is needed on the way back, since each character came from the code page.
        const ClassicRecord back = classicRecordOf(fast.bytes, false);
        const ClassicCard backCard =
            toClassicCard(fromRecord(fast.bytes, PackKind::Unicode), false);
        ASSERT_EQ(back.bytes, backCard.card ? toRecord(*backCard.card) : std::string());
        ASSERT_EQ(back.error.message, backCard.error.message);
    }
}

}  // namespace
}  // namespace vk::packtool
