// The word-by-word check of a typed verse, the reference check, the answer field and the
// first letters: pure rules, tabled.
#include "drill/word_check.h"

#include <gtest/gtest.h>

#include "drill/answer_field.h"
#include "drill/first_letters.h"
#include "platform/key_text.h"

namespace vk {
namespace {

// The verse's words as "+" (right) and "-" (missed or wrong).
std::string marks(const WordCheck& check) {
    std::string out;
    for (bool right : check.right) out += right ? '+' : '-';
    return out;
}

TEST(WordCheck, ComparesWordByWord) {
    struct Case {
        const char* name;
        std::vector<std::string> verse;
        const char* answer;
        const char* marks;
        int extra;
    };
    const Case cases[] = {
        {"identical", {"For God so loved the world,"}, "For God so loved the world,", "++++++", 0},
        {"letter case", {"For God so loved"}, "for GOD So LOVED", "++++", 0},
        {"punctuation at the ends", {"\"Lord,\" he said; (Amen.)"}, "Lord he said Amen", "++++", 0},
        {"code page accents",
         {"\x82lan ma\xa4"
          "ana \x90TRE \x91on"},
         "elan manana etre aeon",
         "++++",
         0},
        {"an apostrophe inside counts", {"don't fear"}, "dont fear", "-+", 1},
        {"an apostrophe at the end does not", {"the saints' rest"}, "the saints rest", "+++", 0},
        {"dashes part words",
         {"God--who is--love; well-known"},
         "God who is love well known",
         "++++++",
         0},
        {"a dash between digits does not", {"verses 3-5"}, "verses 3 5", "+-", 2},
        {"a missing word",
         {"Jesus wept and the Jews said"},
         "Jesus and the Jews said",
         "+-++++",
         0},
        {"an extra word", {"Jesus wept and"}, "Jesus wept sadly and", "+++", 1},
        {"two words swapped", {"a b c d"}, "a c b d", "+-++", 1},
        {"an empty answer", {"Pray without ceasing."}, "", "---", 0},
        {"numbers", {"JOHN 3:16 says 153 fish"}, "john 3:16 says 135 fish", "+++-+", 1},
        {"words across lines",
         {"Trust in the", "LORD with all"},
         "trust in\nthe lord  with all",
         "++++++",
         0},
        {"a word split over a line end", {"every-", "where"}, "every where", "++", 0},
        {"signs alone are no words", {"faith & hope -- love"}, "faith hope love", "+++", 0},
        {"a repeated word typed once counts for its first", {"holy holy holy"}, "holy", "+--", 0},
        {"a line wholly in parentheses is a note",
         {"I have all I need.", " (in our own words)", "[KJV]"},
         "I have all I need",
         "+++++",
         0},
        {"parentheses inside a line are not",
         {"(for he was a thief) and"},
         "for he was a thief",
         "+++++-",
         0},
    };
    for (const Case& c : cases) {
        const WordCheck check = checkWords(wordsOfLines(c.verse), c.answer);
        EXPECT_EQ(marks(check), c.marks) << c.name;
        EXPECT_EQ(check.extraCount, c.extra) << c.name;
        const int right =
            static_cast<int>(std::count(check.right.begin(), check.right.end(), true));
        EXPECT_EQ(check.rightCount, right) << c.name;
        EXPECT_EQ(check.correct(),
                  std::string(c.marks).find('-') == std::string::npos && c.extra == 0)
            << c.name;
    }
}

TEST(WordCheck, WordsKnowWhereTheyStand) {
    const std::vector<Word> words = splitWords("  (Selah)  well-known", 3);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].line, 3);
    EXPECT_EQ(words[0].start, 3);
    EXPECT_EQ(words[0].length, 5);
    EXPECT_EQ(words[0].key, "selah");
    EXPECT_EQ(words[1].start, 11);
    EXPECT_EQ(words[2].start, 16);
    EXPECT_EQ(words[2].key, "known");
}

TEST(ReferenceCheck, OnlyCaseSpacesAndSeparatorsAreLoosened) {
    struct Case {
        const char* typed;
        bool same;
    };
    const Case cases[] = {
        {"JOHN 3:16", true}, {"john 3:16", true}, {"  John   3:16 ", true}, {"JOHN 3.16", true},
        {"JOHN 3,16", true}, {"JOHN3:16", false}, {"JOHN 3:16a", false},    {"JOHN 3;16", false},
        {"JN 3:16", false},  {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameReference("JOHN 3:16      ", c.typed), c.same) << '"' << c.typed << '"';
    EXPECT_TRUE(
        sameReference("\x90SA\x8f"
                      "E 1:1",
                      "\x82sa\x86"
                      "e 1:1"));                               // case of accented letters
    EXPECT_FALSE(sameReference("\x90SAIE 1:1", "ESAIE 1:1"));  // but not their accents
}

// What the typed keys leave in a field of two rows of ten.
TEST(AnswerField, KeysAndWrapping) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> rows;
        AnswerKey last;
    };
    auto chars = [](const std::string& text) {
        std::vector<std::string> keys;
        for (char c : text) keys.emplace_back(1, c);
        return keys;
    };
    auto plus = [](std::vector<std::string> keys, const std::string& k) {
        keys.push_back(k);
        return keys;
    };
    const Case cases[] = {
        {"a word that does not fit moves down",
         chars("the Lord is"),
         {"the Lord ", "is"},
         AnswerKey::Typed},
        {"a space at the row's end only ends it",
         chars("abcde ghij k"),
         {"abcde ghij", "k"},
         AnswerKey::Typed},
        {"a word longer than a row is cut",
         chars("abcdefghijkl"),
         {"abcdefghij", "kl"},
         AnswerKey::Typed},
        {"backspace erases across rows",
         plus(chars("the Lord is"), key::kBackspace),
         {"the Lord i"},
         AnswerKey::Erased},
        {"left erases like backspace", plus(chars("ab"), key::kLeft), {"a"}, AnswerKey::Erased},
        {"nothing to erase", {key::kBackspace}, {""}, AnswerKey::Ignored},
        {"the full field refuses",
         chars("abcdefghijklmnopqrstu"),
         {"abcdefghij", "klmnopqrst"},
         AnswerKey::Refused},
        {"a space in the full field too",
         chars("abcdefghijklmnopqrst "),
         {"abcdefghij", "klmnopqrst"},
         AnswerKey::Refused},
        {"the line separator is refused", chars("a\\"), {"a"}, AnswerKey::Refused},
        {"code page characters are taken", chars("\x82\x7f"), {"\x82\x7f"}, AnswerKey::Typed},
        {"Enter checks", plus(chars("a"), key::kEnter), {"a"}, AnswerKey::Check},
        {"Esc checks", {key::kEsc}, {""}, AnswerKey::Check},
        {"other keys are ignored",
         {"a", key::kRight, key::kHome, key::kF1, key::kTab, "\x01", key::kDelete},
         {"a"},
         AnswerKey::Ignored},
    };
    for (const Case& c : cases) {
        AnswerField field(2, 10);
        AnswerKey last = AnswerKey::Ignored;
        for (const std::string& k : c.keys) last = field.press(k);
        EXPECT_EQ(field.rows(), c.rows) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST(AnswerField, TheTextIsWhatWasTyped) {
    AnswerField field(6, 70);
    const std::string verse =
        "For God so loved the world, that he gave his only begotten Son, that whosoever "
        "believeth in him should not perish, but have everlasting life.";
    for (char c : verse) ASSERT_EQ(field.press(std::string(1, c)), AnswerKey::Typed);
    EXPECT_EQ(field.text(), verse);
    ASSERT_EQ(field.rows().size(), 3u);
    EXPECT_EQ(field.rows()[0],
              "For God so loved the world, that he gave his only begotten Son, that ");
    EXPECT_EQ(field.rows()[1].substr(0, 9), "whosoever");
}

TEST(FirstLetters, RevealsWordByWord) {
    const std::vector<std::string> lines = {"Jesus wept.", "", "(\x90lan) 3:16"};
    EXPECT_EQ(hiddenLine(lines[0]), "_____ ____.");
    EXPECT_EQ(hiddenLine(lines[2]), "(____) _:__");
    FirstLetters letters(lines);
    ASSERT_EQ(letters.words().size(), 4u);
    EXPECT_EQ(letters.press("."), FirstLetters::Step::Ignored);
    EXPECT_EQ(letters.press(key::kEnter), FirstLetters::Step::Ignored);
    EXPECT_EQ(letters.press("j"), FirstLetters::Step::Right);
    EXPECT_EQ(letters.press("x"), FirstLetters::Step::Wrong);
    EXPECT_EQ(letters.press("E"), FirstLetters::Step::Right);  // the accent does not count
    EXPECT_EQ(letters.misses(), 1);
    EXPECT_FALSE(letters.finished());
    letters.giveUp();
    EXPECT_TRUE(letters.finished());
    EXPECT_EQ(letters.misses(), 2);
    EXPECT_EQ(letters.right(), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(letters.press("3"), FirstLetters::Step::Ignored);
}

}  // namespace
}  // namespace vk
