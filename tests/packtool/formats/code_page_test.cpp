/*
 * Checks which characters importCards turns into code page 437 bytes and which it refuses. The
 * accepted cases are compared after describe has turned the cards back into UTF-8, so a separate
 * test looks at the raw bytes. The refused cases compare the place and the message of the error.
 */
#include <gtest/gtest.h>

#include "format_cases.h"
#include "packtool/formats.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

// The first case alone sets fold, the last argument of options: Á, which the code page lacks,
// becomes A, while é keeps its own byte. Punctuation is made plain without any option, and an em
// dash grows to two characters.
TEST(CodePage, WritesWhatItLacksInPlainForms) {
    const Accepted cases[] = {
        {"--fold writes letters the code page lacks as their nearest",
         options(Format::Text, false, false, true),
         "Sal 23:1\nJEHOVÁ Íñigo ã ő Ű ệ ά ø ł é",
         {"Sal 23:1|JEHOVA Iñigo a ö Ü ê α ö l é"}},
        {"typographic punctuation in plain forms",
         options(Format::Text),
         "R\n‘a’ ‚b‛ “c” „d‟ e–f g—h i… j\u00A0k l\u2009m\u202Fn é",
         {"R|'a' 'b' \"c\" \"d\" e-f g--h i... j k l m n é"}},
    };
    expectAccepted(cases);
}

TEST(CodePage, AccentedLettersBecomeTheirCodePageBytes) {
    // In code page 437 the byte 0x82 is é, so the text must come out one byte per character.
    const ImportResult result = importCards("Ré\nété", options(Format::Text));
    ASSERT_EQ(result.cards.size(), 1u);
    EXPECT_EQ(result.cards[0].reference, "R\x82");
    EXPECT_EQ(result.cards[0].lines[0], "\x82t\x82");
}

// Columns count characters from 1, not bytes: é takes two bytes in UTF-8, yet the emoji after it
// stands at 2:2. The note, the arrow and the house have glyphs in code page 437 only at control
// positions, and are refused.
TEST(CodePage, RefusesWhatAPackCannotHold) {
    const Refused cases[] = {
        {"note symbol", options(Format::Text), "R\nla ♪ la",
         "2:4: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"arrow", options(Format::Text), "R←\nv",
         "1:2: character U+2190 cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"house", options(Format::Text), "R\n⌂",
         "2:1: character U+2302 cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"bell", options(Format::Text), "R\nab\x07",
         "2:3: character U+0007 cannot be stored in a pack"},
        {"tab in a reference", options(Format::Text), "R\t1\nv",
         "1:2: character U+0009 cannot be stored in a pack"},
        {"keep lines: lone carriage return", options(Format::Text, true), "R\nab\rcd",
         "2:3: character U+000D cannot be stored in a pack"},
        {"backslash", options(Format::Text), "R\na\\b", "2:2: \"\\\" cannot be stored in a pack"},
        {"emoji, columns counting characters", options(Format::Text), "R\né😀",
         "2:2: character U+1F600 cannot be stored in a classic pack (a .PKU pack holds it)"},
    };
    expectRefused(cases);
}

}  // namespace
}  // namespace vk::packtool
