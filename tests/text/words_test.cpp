// The words of a text, for the drill's typed check and the crib alike.
#include "text/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp437.h"
#include "text/unicode_text.h"

namespace vk::words {
namespace {

// The words' texts, in UTF-8.
std::vector<std::string> textsOf(std::string_view text, const std::vector<TextWord>& words,
                                 bool codePage) {
    std::vector<std::string> texts;
    for (const TextWord& w : words) {
        const std::string_view word = text.substr(w.start, w.length);
        texts.push_back(codePage ? cp437::toUtf8(word) : std::string(word));
    }
    return texts;
}

// The code page's Greek letters, "ƒ" and "µ" were letters to the crib but not to the typed
// check, so that the crib showed first letters of words the check never asked. They are
// letters to both, as they are in a Unicode pack.
TEST(Words, TheCodePagesGreekLettersFAndMuAreLetters) {
    const struct {
        unsigned char byte;
        const char* shown;
    } cases[] = {
        {0x9F, "ƒ"}, {0xE0, "α"}, {0xE2, "Γ"}, {0xE3, "π"}, {0xE4, "Σ"}, {0xE5, "σ"}, {0xE6, "µ"},
        {0xE7, "τ"}, {0xE8, "Φ"}, {0xE9, "Θ"}, {0xEA, "Ω"}, {0xEB, "δ"}, {0xED, "φ"}, {0xEE, "ε"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(cp437::toUtf8(std::string(1, static_cast<char>(c.byte))), c.shown);
        EXPECT_TRUE(isLetter(c.byte));
        EXPECT_TRUE(isWordCharacter(c.byte));
        // A word inside its punctuation, and a letter that a single dash parts from the next.
        const std::string letter(1, static_cast<char>(c.byte));
        const std::string text = "(" + letter + ") " + letter + "-x";
        const std::vector<TextWord> words = codePageWords(text);
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(words[0].start, 1);
        EXPECT_EQ(words[0].length, 1);
        EXPECT_EQ(words[0].key, letter);
        EXPECT_EQ(words[1].start, 4);
    }
}

// A classic card and the same card in a Unicode pack have the same words: every code page
// character is classed as Unicode classes the character it stands for, but for the control
// bytes a typed answer or a damaged record holds.
TEST(Words, EveryCodePageCharacterIsClassedAsItsUnicodeCharacter) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t code = cp437::toUnicode(byte);
        SCOPED_TRACE(b);
        if (b < 0x20 || b == 0x7F) {
            const bool space = b == 0 || b == '\t' || b == '\n' || b == '\r';
            EXPECT_EQ(isSpace(byte), space);
            EXPECT_FALSE(isWordCharacter(byte));
            continue;
        }
        EXPECT_EQ(isLetter(byte), unicode::isLetter(code));
        EXPECT_EQ(isWordCharacter(byte), unicode::isWordCharacter(code));
        EXPECT_EQ(isSpace(byte), unicode::isSpace(code));
        EXPECT_EQ(byte == '-', unicode::isDash(code));
    }
    const std::string line = "\x9F\xE0\xE1 (\xEA\xE6) \xA6\xA7 \xAB-\xFD-3 a-\xE3 ";
    EXPECT_EQ(textsOf(line, codePageWords(line), true),
              textsOf(cp437::toUtf8(line), utf8Words(cp437::toUtf8(line)), false));
    EXPECT_EQ(textsOf(line, codePageWords(line), true),
              (std::vector<std::string>{"ƒαß", "Ωµ", "ªº", "½-²-3", "a", "π"}));
}

TEST(Words, AUnicodeWordKnowsItsFirstCharacterWithItsMarks) {
    const std::vector<TextWord> words = utf8Words("«e\u0301tait» 太初");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].start, 2);
    EXPECT_EQ(words[0].firstLength, 3);  // "e" and its accent
    EXPECT_EQ(words[0].key, "etait");
    EXPECT_EQ(words[1].firstLength, 3);
    EXPECT_EQ(words[2].column, 10);
}

}  // namespace
}  // namespace vk::words
