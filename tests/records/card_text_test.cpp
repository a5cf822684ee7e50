// A card's texts for the screens, the printout and the history, for either kind of pack.
#include "records/card_text.h"

#include <gtest/gtest.h>

#include "formats/grade_history.h"
#include "scenario.h"
#include "text/unicode_text.h"

namespace vk {
namespace {

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ShownField, StoredTextsAsEveryScreenShowsThem) {
    const unicode::FieldLimits& reference = kUnicodeReferenceLimits;
    const unicode::FieldLimits& line = kUnicodeLineLimits;
    const std::string markedA = "a" + [] {
        std::string marks;
        for (int i = 0; i < 139; ++i) marks += "\u0301";
        return marks;
    }();
    struct Case {
        const char* what;
        std::string stored;
        const unicode::FieldLimits& limits;
        std::string shown;  // without its fill
    };
    const Case cases[] = {
        {"Cyrillic with its fill of bytes", "Ин 3:16" + std::string(51, ' '), reference, "Ин 3:16"},
        {"Korean, two columns a syllable", "요한 3:16", reference, "요한 3:16"},
        {"wider than the field", std::string(16, 'x'), reference, std::string(15, 'x')},
        {"a wide character across the last column", std::string(14, 'x') + "한", reference,
         std::string(14, 'x')},
        {"Devanagari, a column for each spacing vowel sign", "यूहन्ना 3:16", reference, "यूहन्ना 3:16"},
        {"a letter whose vowel sign would pass the last column", std::string(14, 'x') + "रो",
         reference, std::string(14, 'x')},
        {"72 columns of Devanagari cut to 70", repeated("रो", 36), line, repeated("रो", 35)},
        {"Thai marks over and under their letters", "พระเจ้าทรงรักโลก น้ำ", line, "พระเจ้าทรงรักโลก น้ำ"},
        {"Tamil", "யோவான் 3:16", reference, "யோவான் 3:16"},
        {"bytes that are not UTF-8", "a\xFF\xC3z", reference, "a\uFFFD\uFFFDz"},
        {"controls and the separator", "a\tb\\c\x01", line, "a\uFFFDb\uFFFDc\uFFFD"},
        {"right to left and zero width", "\u05E9\u05DC a\u200Bb", line, "\uFFFD\uFFFD a\uFFFDb"},
        {"a mark with nothing before it", "\u0301e\u0301", line, "\uFFFDe\u0301"},
        {"marks up to the field's bytes", markedA + "\x01", line, markedA},
        {"not in NFC: as stored", "e\u0301", line, "e\u0301"},
    };
    for (const Case& c : cases) {
        const std::string shown = shownField(c.stored, c.limits);
        const int fill = c.limits.columns - unicode::columnWidth(c.shown);
        EXPECT_EQ(shown, c.shown + std::string(fill, ' ')) << c.what;
        EXPECT_EQ(unicode::columnWidth(shown), c.limits.columns) << c.what;
        EXPECT_FALSE(checkUnicodeField(shown, c.limits)) << c.what;  // its fill is no part of it
    }
}

// Loaded, shown, corrected and written back, a Unicode card is the same record byte for byte.
TEST(CardTexts, AUnicodeRecordComesBackByteForByte) {
    const std::string record = test::unicodeRecord(
        "요한 1:1",
        {"태초에 말씀이 계시니라", "Вначале было Слово", "", "", "", "Ἐν ἀρχῇ ἦν ὁ λόγος"});
    const CardTexts texts = cardTextsOf(PackKind::Unicode, record);
    EXPECT_EQ(texts.reference, "요한 1:1" + std::string(7, ' '));
    EXPECT_EQ(texts.lines[0], "\\태초에 말씀이 계시니라" + std::string(48, ' '));
    EXPECT_EQ(texts.lines[1], "\\Вначале было Слово" + std::string(52, ' '));
    EXPECT_EQ(texts.lines[2], "\\" + std::string(70, ' '));
    std::array<std::string, 6> lines;
    for (int k = 0; k < 6; ++k) lines[k] = texts.lines[k].substr(1);
    EXPECT_EQ(recordOf(PackKind::Unicode, texts.reference, lines), record);
    EXPECT_EQ(cardTextUtf8(PackKind::Unicode, texts.reference), "요한 1:1");

    const std::string classic = test::packRecord("JOHN 1:1", {"In the beginning"});
    const CardTexts old = cardTextsOf(PackKind::Classic, classic);
    EXPECT_EQ(old.reference, "JOHN 1:1       ");
    for (int k = 0; k < 6; ++k) lines[k] = old.lines[k].substr(1);
    EXPECT_EQ(recordOf(PackKind::Classic, old.reference, lines), classic);
    EXPECT_EQ(cardTextUtf8(PackKind::Classic, "\x82GLISE   "), "\u00E9GLISE");
}

// A field stored in another form than NFC is shown as stored, and written back composed,
// cut so that it still fits once composed: seventy U+0958 are 210 bytes, but 420 in NFC.
TEST(CardTexts, AFieldNotInNfcIsComposedBeforeItIsCutForItsRecord) {
    std::string record = test::unicodeRecord("REF", {});
    std::string decomposedLine;
    for (int i = 0; i < 70; ++i) decomposedLine += "\u0958";
    record.replace(unicodeLineOffset(0) + 1, decomposedLine.size(), decomposedLine);
    const CardTexts texts = cardTextsOf(PackKind::Unicode, record);
    std::array<std::string, 6> lines;
    lines[0] = texts.lines[0].substr(1);
    EXPECT_EQ(lines[0].substr(0, 210), decomposedLine);
    const std::string written = recordOf(PackKind::Unicode, texts.reference, lines);
    const std::string line = UnicodeRecord::fromBytes(written).lines[0];
    EXPECT_TRUE(unicode::isNfc(line));
    EXPECT_EQ(line.find_last_not_of(' ') + 1, 46u * 6);  // whole characters, 276 bytes
}

// What the editor writes back is always a record the format allows, whatever it read.
TEST(CardTexts, AFaultyRecordIsWrittenBackAsTheFormatAllows) {
    std::string record = test::unicodeRecord("REF", {"line"});
    record.replace(3, 2, "\t\xFF");
    record.replace(unicodeLineOffset(0) + 5, 3, "\u05D0");
    const CardTexts texts = cardTextsOf(PackKind::Unicode, record);
    EXPECT_EQ(texts.reference, "REF\uFFFD\uFFFD" + std::string(10, ' '));
    std::array<std::string, 6> lines;
    for (int k = 0; k < 6; ++k) lines[k] = texts.lines[k].substr(1);
    const std::string written = recordOf(PackKind::Unicode, texts.reference, lines);
    EXPECT_EQ(written, test::unicodeRecord("REF\uFFFD\uFFFD", {"line\uFFFD"}));
}

}  // namespace
}  // namespace vk
