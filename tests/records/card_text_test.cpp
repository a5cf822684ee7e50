// A card's texts for the screens, the printout and the history, for either kind of pack.
#include "records/card_text.h"

#include <gtest/gtest.h>

#include "formats/grade_history.h"
#include "records/card_identity.h"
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

TypedFields typedAs(const std::string& reference, const std::array<std::string, 6>& lines) {
    TypedFields typed{reference};
    for (int k = 0; k < 6; ++k) typed[k + 1] = lines[k];
    return typed;
}

// Loaded, shown, retyped as shown and written back, a card is the same record byte for byte.
TEST(CardTexts, ACardRetypedAsShownComesBackByteForByte) {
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
    EXPECT_EQ(editedRecord(PackKind::Unicode, "", typedAs(texts.reference, lines)).bytes, record);
    EXPECT_EQ(cardTextUtf8(PackKind::Unicode, texts.reference), "요한 1:1");

    const std::string classic = test::packRecord("JOHN 1:1", {"In the beginning"});
    const CardTexts old = cardTextsOf(PackKind::Classic, classic);
    EXPECT_EQ(old.reference, "JOHN 1:1       ");
    for (int k = 0; k < 6; ++k) lines[k] = old.lines[k].substr(1);
    EXPECT_EQ(editedRecord(PackKind::Classic, "", typedAs(old.reference, lines)).bytes, classic);
    EXPECT_EQ(cardTextUtf8(PackKind::Classic, "\x82GLISE   "), "\u00E9GLISE");
}

std::string repeatedLetter(int times) {
    return repeated("\u0958", times);  // 3 bytes, 6 in NFC (U+0915 U+093C)
}

// A correction writes the lines typed, and every other field as the record holds it: a line
// not in NFC, one NFC would lengthen past its bytes, bytes that are not UTF-8 and characters no
// field may hold all stay as they are, and so does what the card is known by.
TEST(EditedRecord, FieldsNotTypedKeepTheirBytes) {
    std::string record = test::unicodeRecord("REF", {"", "line", "", "", "", "last"});
    const std::string decomposed = repeatedLetter(70);  // 210 bytes, 420 in NFC
    record.replace(unicodeLineOffset(0) + 1, decomposed.size(), decomposed);
    record.replace(3, 2, "\t\xFF");
    record.replace(unicodeLineOffset(1) + 5, 2, "\u05D0");
    TypedFields typed;
    typed[6] = "corrige\u0301" + std::string(63, ' ');  // as typed, filled to its columns
    const EditedRecord written = editedRecord(PackKind::Unicode, record, typed);
    ASSERT_TRUE(written);
    std::string expected = record;
    const std::string composed = "corrig\u00E9";
    expected.replace(unicodeLineOffset(5) + 1, kUnicodeLineBytes,
                     composed + std::string(kUnicodeLineBytes - composed.size(), ' '));
    EXPECT_EQ(written.bytes, expected);
    EXPECT_EQ(cardIdentity(written.bytes).reference, cardIdentity(record).reference);

    // Nothing typed: the record as read, a missing part as a blank record has it.
    EXPECT_EQ(editedRecord(PackKind::Unicode, record, {}).bytes, record);
    const std::string partial = record.substr(0, 900);
    EXPECT_EQ(editedRecord(PackKind::Unicode, partial, {}).bytes,
              partial + test::unicodeRecord("", {}).substr(900));
    const std::string classic = test::packRecord("JOHN 1:1", {"In the beginning", "\x01\xFE"});
    TypedFields reference{"ROM 8:28"};
    EXPECT_EQ(editedRecord(PackKind::Classic, classic, reference).bytes,
              "ROM 8:28       " + classic.substr(kReferenceWidth));
}

// A typed line that does not fit its field once composed, by columns or bytes, is refused with
// the field and the reason, never cut.
TEST(EditedRecord, ATypedFieldThatDoesNotFitIsRefused) {
    struct Case {
        const char* what;
        int field;
        std::string typed;
        unicode::TextFault fault;
        std::string message;
    };
    const Case cases[] = {
        {"47 letters of 6 bytes in NFC", 2, repeatedLetter(47), unicode::TextFault::TooLong,
         "verse line longer than 280 bytes"},
        {"71 columns", 6, std::string(71, 'x'), unicode::TextFault::TooWide,
         "verse line wider than 70 columns"},
        {"a reference of 8 Korean syllables", 0, repeated("한", 8), unicode::TextFault::TooWide,
         "reference wider than 15 columns"},
    };
    const std::string record = test::unicodeRecord("REF", {"line"});
    for (const Case& c : cases) {
        TypedFields typed;
        typed[c.field] = c.typed;
        const EditedRecord written = editedRecord(PackKind::Unicode, record, typed);
        ASSERT_FALSE(written) << c.what;
        EXPECT_TRUE(written.bytes.empty()) << c.what;
        EXPECT_EQ(written.field, c.field) << c.what;
        EXPECT_EQ(written.refusal->fault, c.fault) << c.what;
        EXPECT_EQ(written.refusal->message, c.message) << c.what;
    }
    TypedFields fits;
    fits[1] = repeatedLetter(46);
    EXPECT_TRUE(editedRecord(PackKind::Unicode, record, fits));
}

}  // namespace
}  // namespace vk
