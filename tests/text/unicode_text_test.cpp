#include "text/unicode_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf8proc_library.h"
#include "text/terminal_width.h"
#include "text/utf8.h"

namespace vk::unicode {
namespace {

constexpr FieldLimits kReference{"reference", 15, 60};
constexpr FieldLimits kLine{"verse line", 70, 280};

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The terminal's widths, where utf8proc's differ from them: a spacing vowel sign takes a
// column, a Hangul medial vowel none.
TEST(UnicodeWidth, CodePointsTakeTheColumnsTheTerminalGivesThem) {
    const std::pair<char32_t, int> codePoints[] = {
        {U'A', 1},      {U'я', 1},      {U'λ', 1},      {U'\uAC00', 2},
        {U'\u4E2D', 2}, {U'\uFF21', 2}, {U'\u3000', 2}, {U'\u0301', 0},
        {U'\u20DD', 0}, {U'\u093E', 1},  // Devanagari AA, a spacing mark: utf8proc gives it none
        {U'\u0940', 1}, {U'\u094B', 1}, {U'\u0941', 0},  // II and O; U below, drawn over
        {U'\u0E31', 0}, {U'\u0E49', 0}, {U'\u0E33', 1},  // Thai marks above, and SARA AM
        {U'\u0BBF', 1}, {U'\u0BC0', 0}, {U'\u0BCD', 0},  // Tamil I, II above, the virama
        {U'\u1100', 2}, {U'\u1161', 0}, {U'\u11A8', 0},  // Hangul jamo: utf8proc gives 2, 1, 1
        {U'\t', 1},     {U'\u200B', 1},                  // shown as U+FFFD
    };
    for (auto [code, width] : codePoints)
        EXPECT_EQ(codePointWidth(code), width) << std::hex << static_cast<unsigned>(code);
}

TEST(UnicodeWidth, TextsTakeTheColumnsOfTheirDisplayUnits) {
    const std::pair<std::string, int> texts[] = {
        {"", 0},
        {"JOHN 3:16", 9},
        {"Ελληνικά", 8},
        {"В начале было Слово", 19},
        {"요한복음 3:16", 13},
        {"太初有道", 8},
        {"ＡＢ", 4},
        {"e\u0301", 1},                   // a combining acute on its letter
        {"Thu\u031B\u0323o\u031Bng", 6},  // Vietnamese marks left decomposed
        {"\uAC00\u0301", 2},              // a mark on a wide character
        {"\u0301a", 2},                   // a mark with nothing before it is shown on a space
        {"a\xFF!", 3},                    // a byte that is not UTF-8 shows as one U+FFFD
        {"a\u200Bb", 3},                  // so does an invisible character
        {"a\tb", 3},                      // and a control, never sent to the terminal
        {"\u302E", 2},                    // a mark a terminal gives columns of its own
        {"यीशु रोया।", 9},                 // ी, ो and ा take a column each
        {"यूहन्ना", 5},
        {"พระเจ้าทรงรักโลก", 14},  // the marks above and below take none
        {"น้ำ", 2},
        {"தேவன் உலகத்தில்", 12},         // spacing vowel signs, and viramas of none
        {"\u1100\u119E\u11A8", 2},    // an old Hangul syllable in jamo
        {"\U0001F44D\U0001F3FD", 4},  // a skin tone is a wide character of its own
        {"\U0001F1FA\U0001F1F8\U0001F1EC\U0001F1E7", 4},  // two flags
    };
    for (const auto& [text, width] : texts) EXPECT_EQ(columnWidth(text), width) << text;
}

TEST(UnicodeWidth, DisplayUnitsAreGraphemeClusters) {
    struct Case {
        std::string text;
        std::vector<DisplayUnit> units;
    };
    const std::string replacement = "\uFFFD";
    const Case cases[] = {
        {"e\u0301x", {{0, 3, "e\u0301", 1}, {3, 1, "x", 1}}},
        {"한\u0301\u0302국", {{0, 7, "한\u0301\u0302", 2}, {7, 3, "국", 2}}},
        {"\u0301a", {{0, 2, " \u0301", 1}, {2, 1, "a", 1}}},
        {"a\xC3", {{0, 1, "a", 1}, {1, 1, replacement, 1}}},
        {"\x1B[2J", {{0, 1, replacement, 1}, {1, 1, "[", 1}, {2, 1, "2", 1}, {3, 1, "J", 1}}},
        {"\u200D\u0301", {{0, 5, replacement + "\u0301", 1}}},
        {"रोया", {{0, 6, "रो", 2}, {6, 6, "या", 2}}},
        {"कोः", {{0, 9, "कोः", 3}}},  // two spacing signs on one letter
        {"น้ำa", {{0, 9, "น้ำ", 2}, {9, 1, "a", 1}}},
        {"மிழ்", {{0, 6, "மி", 2}, {6, 6, "ழ்", 1}}},
        {"\u1100\u119E", {{0, 6, "\u1100\u119E", 2}}},
        // Conjoining jamo as the syllables they make, where Unicode has them; an old vowel or
        // final and a leading consonant with none stay jamo.
        {"\u1112\u1161\u11AB\u1100\u1173\u11AF", {{0, 9, "\uD55C", 2}, {9, 9, "\uAE00", 2}}},
        {"\uAC00\u11A8 \u1100\u1100\u1161",
         {{0, 6, "\uAC01", 2}, {6, 1, " ", 1}, {7, 9, "\u1100\uAC00", 4}}},
        {"\u1100\u119E\u11AB\u1100\u1161\u11C3",
         {{0, 9, "\u1100\u119E\u11AB", 2}, {9, 9, "\uAC00\u11C3", 2}}},
        {"\uA960\u1161\u1100\u1161\u11A7",
         {{0, 6, "\uA960\u1161", 2}, {6, 9, "\u1100\u1161\u11A7", 2}}},
        {"a\u1161", {{0, 1, "a", 1}, {1, 3, " \u1161", 1}}},
        {"\U0001F1FA\U0001F1F8\U0001F1EC",
         {{0, 8, "\U0001F1FA\U0001F1F8", 2}, {8, 4, "\U0001F1EC", 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<DisplayUnit> units = displayUnits(c.text);
        ASSERT_EQ(units.size(), c.units.size()) << c.text;
        int width = 0;
        for (std::size_t k = 0; k < units.size(); ++k) {
            EXPECT_EQ(units[k].offset, c.units[k].offset) << c.text << " unit " << k;
            EXPECT_EQ(units[k].length, c.units[k].length) << c.text << " unit " << k;
            EXPECT_EQ(units[k].shown, c.units[k].shown) << c.text << " unit " << k;
            EXPECT_EQ(units[k].width, c.units[k].width) << c.text << " unit " << k;
            width += units[k].width;
        }
        EXPECT_EQ(width, columnWidth(c.text)) << c.text;
    }
}

// The terminal's cells of what a unit shows (how the console draws it) take exactly the
// unit's columns (how the screen measures it), for every code point after a letter, after
// itself and at the start of a unit.
TEST(UnicodeWidth, MeasuringAndDrawingAgreeForEveryCodePoint) {
    for (char32_t from = 0; from < 0x110000; from += 128) {
        std::string text;
        for (char32_t code = from; code < from + 128; ++code) {
            if (code >= 0xD800 && code < 0xE000) continue;
            if (code % 3 != 0) text += 'x';
            utf8::append(text, code);
            utf8::append(text, code);
        }
        int columns = 0;
        for (const DisplayUnit& unit : displayUnits(text)) {
            int drawn = 0;
            for (std::size_t i = 0; i < unit.shown.size();) {
                const TerminalCell cell = terminalCellAt(unit.shown, i);
                ASSERT_GT(terminalWidth(utf8::decodeNext(unit.shown.substr(i)).codePoint), 0)
                    << std::hex << static_cast<unsigned>(from) << " " << unit.shown;
                drawn += cell.width;
                i += cell.length;
            }
            ASSERT_EQ(drawn, unit.width)
                << std::hex << static_cast<unsigned>(from) << " " << unit.shown;
            columns += unit.width;
        }
        ASSERT_EQ(columns, columnWidth(text));
    }
}

TEST(UnicodeWidth, BackspaceTakesTheLastCharacterWithItsMarks) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},      {"a", 0},     {"ab", 1},  {"ae\u0301\u0302", 1}, {"가나", 3}, {"\u0301", 0},
        {"a\xFF", 1}, {"Слово", 8}, {"यीशु", 6},  // शु, the letter with its vowel sign
    };
    for (const auto& [text, offset] : cases) EXPECT_EQ(lastUnitOffset(text), offset) << text;
}

TEST(UnicodeNormalisation, ComposesCanonically) {
    const std::pair<std::string, std::string> cases[] = {
        {"e\u0301", "\u00E9"},  // decomposed é becomes composed
        {"JEHOVA\u0301", "JEHOV\u00C1"},
        {"\u00E9", "\u00E9"},                  // already composed: unchanged
        {"\u212B", "\u00C5"},                  // the Angstrom sign is the letter Å
        {"\u1112\u1161\u1102\u1161", "하나"},  // conjoining jamo into syllables
        {"o\u031B\u0323", "\u1EE3"},           // Vietnamese ợ from its marks
        {"a\xFF", "a\uFFFD"},
        {"", ""},
    };
    for (const auto& [text, nfc] : cases) {
        EXPECT_EQ(toNfc(text), nfc) << text;
        EXPECT_EQ(isNfc(text), text == nfc) << text;
    }
}

// utf8proc's own mapping, without the quick check that toNfc makes first.
std::string mappedByUtf8proc(const std::string& text, int options) {
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t length =
        vk::utf8procLibrary().map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                  static_cast<utf8proc_ssize_t>(text.size()), &out,
                                  static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
    std::string mapped = length < 0 ? "" : std::string(reinterpret_cast<char*>(out), length);
    std::free(out);
    return mapped;
}

std::string utf8Of(std::initializer_list<char32_t> codes) {
    std::string out;
    for (const char32_t code : codes) utf8::append(out, code);
    return out;
}

void expectNoFalseNfc(const std::string& text) {
    if (!isStableNfc(text)) return;
    ASSERT_EQ(mappedByUtf8proc(text, UTF8PROC_COMPOSE), text) << text;
}

// The quick check may say "perhaps not" of a text in NFC, never "NFC" of a text NFC changes:
// each code point alone, after a letter, before a mark it would be put after, as its
// canonical decomposition and as the first two characters of it (every base and mark that
// compose), and the conjoining jamo that compose by rule.
TEST(UnicodeNormalisation, QuickCheckNeverPassesATextThatNfcChanges) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code < 0xE000) continue;
        const std::string alone = utf8Of({code});
        expectNoFalseNfc(alone);
        expectNoFalseNfc(utf8Of({U'a', code}));
        expectNoFalseNfc(utf8Of({U'\u0418', code}));        // И, which takes a breve
        expectNoFalseNfc(utf8Of({U'x', code, U'\u0334'}));  // a mark of combining class 1
        const std::string decomposed = mappedByUtf8proc(alone, UTF8PROC_DECOMPOSE);
        if (decomposed == alone) continue;
        expectNoFalseNfc(decomposed);
        const std::size_t first = utf8::decodeNext(decomposed).length;
        if (first < decomposed.size())
            expectNoFalseNfc(decomposed.substr(
                0, first + utf8::decodeNext(std::string_view(decomposed).substr(first)).length));
    }
    for (char32_t lead = 0x1100; lead <= 0x1112; ++lead)
        for (char32_t vowel = 0x1160; vowel <= 0x11A7; ++vowel)
            expectNoFalseNfc(utf8Of({lead, vowel}));
    for (char32_t syllable = 0xAC00; syllable <= 0xD7A3; syllable += 28 * 7)
        for (char32_t trailing = 0x11A6; trailing <= 0x11C3; ++trailing)
            expectNoFalseNfc(utf8Of({syllable, trailing}));
}

// The quick check is worth making: the letters of the scripts a pack is written in pass it,
// and what a field holds as it is is measured by its columns alone.
TEST(UnicodeNormalisation, QuickCheckPassesTheLettersOfScripts) {
    for (const char* text : {"JOHN 3:16 \u00E9", "Иоанна 3:16", "ἐν ἀρχῇ ἦν ὁ λόγος", "요한복음",
                             "太初有道", "ヨハネ", "\u1100"})
        EXPECT_TRUE(isStableNfc(text)) << text;
    for (const char* text : {"e\u0301", "\u212B", "\u1100\u1161", "\uAC00\u11A8", "a\xFF"})
        EXPECT_FALSE(isStableNfc(text)) << text;

    const std::pair<std::string, std::optional<int>> cases[] = {
        {"Иоанна 3:16", 11},        {"太初有道", 8},
        {"요한복음 ", 9},           {"", 0},
        {"e\u0301", std::nullopt},  {"a\\b", std::nullopt},
        {"a\tb", std::nullopt},     {"\u200B", std::nullopt},
        {"\u05D0", std::nullopt},   {"\u0378", std::nullopt},
        {"\xC0\x80", std::nullopt},
    };
    for (const auto& [text, columns] : cases) EXPECT_EQ(plainColumns(text), columns) << text;
}

// A character that plainColumns passes is one the whole field check passes, over the same
// columns: what follows it is refused, it is not.
TEST(UnicodeField, PlainCharactersAreTheOnesTheCheckTakes) {
    constexpr FieldLimits kAnyWidth{"verse line", 1000, 1000};
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code < 0xE000) continue;
        const std::string alone = utf8Of({code});
        const std::optional<int> columns = plainColumns(alone);
        if (!columns) continue;
        ASSERT_EQ(columnWidth("a" + alone), 1 + *columns)
            << std::hex << static_cast<unsigned>(code);
        const std::optional<FieldRefusal> refusal = checkField(alone + "\t", kAnyWidth);
        ASSERT_TRUE(refusal && refusal->fault == TextFault::Control && refusal->character == 1)
            << std::hex << static_cast<unsigned>(code);
    }
}

// One pass counts what the decoder refuses: every byte pair, and every lead byte of a longer
// character before continuation bytes at the edges of their ranges.
TEST(UnicodeText, CountsTheBytesTheDecoderRefuses) {
    auto refused = [](std::string_view text) {
        std::size_t invalid = 0;
        for (std::size_t i = 0; i < text.size();) {
            const utf8::Decoded next = utf8::decodeNext(text.substr(i));
            invalid += next.status != utf8::Status::Complete;
            i += next.length;
        }
        return invalid;
    };
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    const unsigned char edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (int lead = 0xE0; lead <= 0xF7; ++lead)
        for (unsigned char b : edges)
            for (unsigned char c : edges)
                for (unsigned char d : edges)
                    texts.push_back("abcdefgh" +
                                    std::string{static_cast<char>(lead), static_cast<char>(b),
                                                static_cast<char>(c), static_cast<char>(d)});
    for (const std::string& text : texts) {
        ASSERT_EQ(invalidByteCount(text), refused(text)) << text;
        ASSERT_EQ(isValidUtf8(text), refused(text) == 0) << text;
    }
}

TEST(UnicodeFolding, CaseAndAccentsFoldAway) {
    const std::pair<std::string, std::string> cases[] = {
        {"JEHOVÁ", "jehova"},       {"Á", "a"},
        {"ΛΌΓΟΣ", "λογοσ"},         {"λόγος", "λογοσ"},  // the final sigma is a sigma
        {"ἐν ἀρχῇ", "εν αρχη"},     {"ЁЛКА", "елка"},
        {"Слово", "слово"},         {"Її", "іі"},
        {"Thượng Đế", "thuong đe"},  // Đ is a letter of its own, not D with a mark
        {"Straße", "strasse"},      {"ＡＢ", "ab"},
        {"하나님", "하나님"},                            // Hangul stays composed
        {"太初有道", "太初有道"},   {"a\u00ADb", "ab"},  // an ignorable soft hyphen
    };
    for (const auto& [text, folded] : cases) EXPECT_EQ(foldForComparison(text), folded) << text;
}

TEST(UnicodeFolding, FirstLetterIsTheFoldedFirstCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"Ángel", "a"},
        {"Ωμέγα", "ω"},
        {"Ёж", "е"},
        {"ệ", "e"},
        {"하나님", "하"},
        {"神", "神"},
        {"\u0301x", "x"},
        {"", ""},
        {"Straße", "s"},
        // One character of a cluster that holds several: an old jamo before a syllable, a
        // letter before its spacing vowel sign. A key types the first of them.
        {"\u1138\uC0C1", "\u1138"},
        {"\u092F\u0940\u0936\u0941", "\u092F"},
    };
    for (const auto& [word, letter] : cases) EXPECT_EQ(firstLetter(word), letter) << word;
}

TEST(UnicodeFolding, CaseAloneKeepsTheAccents) {
    const std::pair<std::string, std::string> cases[] = {
        {"JUAN 3:16", "juan 3:16"}, {"ИОАННА", "иоанна"},     {"JEHOVÁ", "jehová"},
        {"Ε\u0301", "έ"},           {"요한복음", "요한복음"}, {"３：１６", "3:16"},
    };
    for (const auto& [text, folded] : cases) EXPECT_EQ(caseFold(text), folded) << text;
    EXPECT_EQ(upperCase("Juan Иоанна jehová"), "JUAN ИОАННА JEHOVÁ");
    EXPECT_EQ(upperCase("e\u0301\xFF"), "É\uFFFD");      // composed; a stray byte stays a fault
    EXPECT_EQ(upperCase("Straße 요한"), "STRAẞE 요한");  // one character for one
    EXPECT_EQ(upperCase("α\u0345"), "\u1FBC");           // composed before its capital is taken
}

TEST(UnicodeCharacters, ClassesOfTheCharactersAFieldRefuses) {
    struct Case {
        char32_t code;
        bool control, rightToLeft, zeroWidth, mark, wordOfItsOwn;
    };
    const Case cases[] = {
        {U'a', false, false, false, false, false},
        {U'\t', true, false, false, false, false},
        {U'\u0085', true, false, false, false, false},
        {U'\u2029', true, false, false, false, false},
        {U'\u05D0', false, true, false, false, false},  // Hebrew
        {U'\u0627', false, true, false, false, false},  // Arabic
        {U'\u0660', false, true, false, false, false},  // an Arabic-Indic digit
        {U'\u200F', false, true, true, false, false},   // the right-to-left mark
        {U'\u200B', false, false, true, false, false},
        {U'\u200D', false, false, true, false, false},
        {U'\uFEFF', false, false, true, false, false},
        {U'\u0301', false, false, false, true, false},
        {U'\u093E', false, false, false, true, false},  // a spacing mark of Devanagari
        {U'\u4E2D', false, false, false, false, true},
        {U'\u306E', false, false, false, false, true},   // Hiragana
        {U'\u30FC', false, false, false, false, true},   // the Katakana long vowel mark
        {U'\uD55C', false, false, false, false, false},  // Hangul has word spaces
        {U'\uFF21', false, false, false, false, false},
        {U'\u3002', false, false, false, false, false},  // the ideographic full stop
    };
    for (const Case& c : cases) {
        const auto code = static_cast<unsigned>(c.code);
        EXPECT_EQ(isControl(c.code), c.control) << std::hex << static_cast<unsigned>(code);
        EXPECT_EQ(isRightToLeft(c.code), c.rightToLeft) << std::hex << static_cast<unsigned>(code);
        EXPECT_EQ(isZeroWidth(c.code), c.zeroWidth) << std::hex << static_cast<unsigned>(code);
        EXPECT_EQ(isCombiningMark(c.code), c.mark) << std::hex << static_cast<unsigned>(code);
        EXPECT_EQ(isWordOfItsOwn(c.code), c.wordOfItsOwn)
            << std::hex << static_cast<unsigned>(code);
    }
    EXPECT_TRUE(isUnassigned(U'\u0378'));
    EXPECT_TRUE(isUnassigned(U'\uFDD0'));
    EXPECT_FALSE(isUnassigned(U'\uE000'));
}

TEST(UnicodeField, RefusesEachKindWithItsReasonAndPlace) {
    struct Case {
        std::string text;
        FieldLimits limits;
        TextFault fault;
        std::size_t offset, character;
        std::string message;
    };
    const std::string wide68 = repeated("a", 68);
    const Case cases[] = {
        {"a\tb", kReference, TextFault::Control, 1, 1,
         "character U+0009 cannot be stored in a pack"},
        {"a\x7F", kReference, TextFault::Control, 1, 1,
         "character U+007F cannot be stored in a pack"},
        {"é\u0085", kReference, TextFault::Control, 2, 1,
         "character U+0085 cannot be stored in a pack"},
        {"a\u2028b", kLine, TextFault::Control, 1, 1,
         "character U+2028 cannot be stored in a pack"},
        {"1\\2", kReference, TextFault::Separator, 1, 1, "\"\\\" cannot be stored in a pack"},
        {"שלום", kLine, TextFault::RightToLeft, 0, 0,
         "right-to-left character U+05E9 cannot be stored in a pack: terminals do not lay out "
         "right-to-left text"},
        {"Ps \u0661", kReference, TextFault::RightToLeft, 3, 3,
         "right-to-left character U+0661 cannot be stored in a pack: terminals do not lay out "
         "right-to-left text"},
        {"a\u200Fb", kLine, TextFault::RightToLeft, 1, 1,
         "right-to-left character U+200F cannot be stored in a pack: terminals do not lay out "
         "right-to-left text"},
        {"a\u200Bb", kLine, TextFault::ZeroWidth, 1, 1,
         "zero-width character U+200B cannot be stored in a pack"},
        {"\uFEFFJohn", kReference, TextFault::ZeroWidth, 0, 0,
         "zero-width character U+FEFF cannot be stored in a pack"},
        {"a\u0378", kLine, TextFault::Unassigned, 1, 1,
         "unassigned character U+0378 cannot be stored in a pack"},
        {"\u0301a", kReference, TextFault::MarkWithoutBase, 0, 0,
         "combining mark U+0301 cannot start a reference"},
        {"ab\xC3", kLine, TextFault::InvalidUtf8, 2, 2, "invalid UTF-8"},
        {"\xED\xA0\x80", kLine, TextFault::InvalidUtf8, 0, 0, "invalid UTF-8"},  // a surrogate
        {repeated("a", 16), kReference, TextFault::TooWide, 15, 15,
         "reference wider than 15 columns"},
        {"一二三四五六七八", kReference, TextFault::TooWide, 21, 7,
         "reference wider than 15 columns"},
        // A wide character at column 70 does not fit.
        {wide68 + "a中", kLine, TextFault::TooWide, 69, 69, "verse line wider than 70 columns"},
        // 71 columns on the terminal, 36 as utf8proc measures: the 35th vowel sign is refused.
        {"a" + repeated("रो", 35), kLine, TextFault::TooWide, 208, 70,
         "verse line wider than 70 columns"},
        {"\u093Eb", kReference, TextFault::MarkWithoutBase, 0, 0,
         "combining mark U+093E cannot start a reference"},
        {"a" + repeated("\u0301", 30), kReference, TextFault::TooLong, 59, 30,
         "reference longer than 60 bytes"},
    };
    for (const Case& c : cases) {
        const std::optional<FieldRefusal> refusal = checkField(c.text, c.limits);
        ASSERT_TRUE(refusal) << c.text;
        EXPECT_EQ(refusal->fault, c.fault) << c.text;
        EXPECT_EQ(refusal->offset, c.offset) << c.text;
        EXPECT_EQ(refusal->character, c.character) << c.text;
        EXPECT_EQ(refusal->message, c.message) << c.text;
    }
}

TEST(UnicodeField, TakesEveryPrintableLeftToRightText) {
    const std::pair<std::string, FieldLimits> cases[] = {
        {"", kReference},
        {"JOHN 3:16", kReference},
        {"Іван 3:16", kReference},
        {"요한복음 3:16", kReference},
        {"ἐν ἀρχῇ ἦν ὁ λόγος", kLine},
        {"e\u0301 ＼ \u00A0 \uE000 ☺", kLine},  // a mark, a fullwidth backslash, NBSP, private use
        {repeated("a", 68) + "中", kLine},      // a wide character in the last two columns
        {repeated("道", 35), kLine},
        {repeated("रो", 35), kLine},               // 70 columns
        {repeated("\U0001D400", 15), kReference},  // 15 four-byte letters fill the 60 bytes
    };
    for (const auto& [text, limits] : cases) {
        const std::optional<FieldRefusal> refusal = checkField(text, limits);
        EXPECT_FALSE(refusal) << text << ": " << refusal->message;
    }
}

// A text cut to the room a screen has: whole characters only, a wide one or a cluster never
// split at the edge.
TEST(UnicodeWidth, TheStartOrEndThatFitsKeepsWholeCharacters) {
    struct Case {
        std::string text;
        int columns;
        std::string start, end;
    };
    const Case cases[] = {
        {"abc", 5, "abc", "abc"},
        {"\uC694\uD55C.PKU", 3, "\uC694", "PKU"},
        {"\uC694\uD55C.PKU", 6, "\uC694\uD55C.P", "\uD55C.PKU"},
        {"\u0915\u093E\u093Ex", 2, "", "x"},  // a cluster of three columns
        {"e\u0301te\u0301", 2, "e\u0301t", "te\u0301"},
        {"\uD55Cx", 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startWithin(c.text, c.columns), c.start) << c.text << " " << c.columns;
        EXPECT_EQ(endWithin(c.text, c.columns), c.end) << c.text << " " << c.columns;
    }
}

}  // namespace
}  // namespace vk::unicode
