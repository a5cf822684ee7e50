#include <gtest/gtest.h>

#include "format_cases.h"
#include "packtool/formats.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

TEST(CardBuilder, UpperCasesTheLettersWithACapitalInTheCodePage) {
    const Accepted cases[] = {
        {"--upper on the letters with a capital in the code page",
         options(Format::Text, false, true),
         "john 3:16\nv\n\ncafé ñçüäåæ\nw\n\nöσφ àáßµ\nx",
         {"JOHN 3:16|v", "CAFÉ ÑÇÜÄÅÆ|w", "ÖΣΦ àáßµ|x"}},
    };
    expectAccepted(cases);
}

TEST(CardBuilder, RefusesFieldsTooLongOrEmpty) {
    const Refused cases[] = {
        {"16-character reference", options(Format::Text), "ABCDEFGHIJKLMNOP\nv",
         "1:16: reference longer than 15 characters"},
        {"keep lines: a line over 70", options(Format::Text, true), "R\n  " + kX69,
         "2:71: verse line longer than 70 characters"},
        {"keep lines: a dash's plain form counts", options(Format::Text, true), "R\n" + kX69 + "—",
         "2:70: verse line longer than 70 characters"},
        {"keep lines: seven lines", options(Format::Text, true), "R\n1\n2\n3\n4\n5\n6\n7\n",
         "8:1: verse longer than six lines"},
        {"no-break space as a reference", options(Format::Text), "\u00A0\nv",
         "1:0: empty reference"},
    };
    expectRefused(cases);
}

// --upper into a Unicode pack: the reference as read, its capitals, or why they were refused.
TEST(CardBuilder, UpperCaseOfAUnicodeReferenceIsEveryCapitalThatFits) {
    const std::string b13(13, 'b');
    const std::string b14(14, 'b');
    std::string marked;  // 15 columns in 60 bytes, whose capitals take 75
    for (int k = 0; k < 15; ++k) marked += "\u0250\u0301";
    const struct {
        const char* name;
        std::string reference;
        std::string result;  // the card's reference, or "line:column: message"
    } cases[] = {
        {"Cyrillic", "Иоанна 3:16", "ИОАННА 3:16"},
        {"accented Latin", "jehová ñ", "JEHOVÁ Ñ"},
        {"Greek, a final sigma too", "Ἰωάννης", "ἸΩΆΝΝΗΣ"},
        {"no letter case", "요한 3:16", "요한 3:16"},
        {"15 columns, wide characters among them", "요한복음요한복a", "요한복음요한복A"},
        {"decomposed, written in NFC", "cafe\u0301", "CAF\u00c9"},
        // NFC first: the iota under an alpha is one letter with it, and so is its capital.
        {"an iota subscript in NFC", "\u03b1\u0345 1", "\u1fbc 1"},
        {"capitals wider than the letters", "a\u0345" + b14,
         "1:16: reference wider than 15 columns"},
        {"capitals longer than the field", marked, "1:25: reference longer than 60 bytes"},
        // NFC joins the dotless i's capital with the dot: no character of the input is the
        // one refused, so the card's place stands for it.
        {"capitals that NFC joins", "\u0131\u0307a\u0345" + b13,
         "1:0: reference wider than 15 columns"},
    };
    const ImportOptions upper{.upper = true, .unicode = true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = importCards(c.reference + "\nverse\n", upper);
        if (result.errors.empty()) {
            ASSERT_EQ(result.cards.size(), 1u);
            EXPECT_EQ(result.cards[0].reference, c.result);
        } else {
            EXPECT_TRUE(result.cards.empty());
            EXPECT_EQ(describe(result.errors), c.result);
        }
    }
}

}  // namespace
}  // namespace vk::packtool
