// The word-by-word check of a typed verse, the reference check, the answer field and the
// first letters: pure rules, tabled.
#include "drill/word_check.h"

#include <gtest/gtest.h>

#include "drill/answer_field.h"
#include "drill/first_letters.h"
#include "formats/key_text.h"

namespace vk {
namespace {

// The verse's words as "+" (right), "~" (a slip) and "-" (missed or wrong).
std::string marks(const WordCheck& check) {
    // The string holds one sign for a word of the verse, in verse order, and says nothing of typed
    // words that fit nowhere. That is why the tables below compare extraCount beside it.
    std::string out;
    for (const WordMark mark : check.marks)
        out += mark == WordMark::Right ? '+' : mark == WordMark::Slip ? '~' : '-';
    return out;
}

// The rows run through wordsOfLines and checkWords together, so a wrong mark may come from how the
// words were cut as well as from how they were matched.
TEST(WordCheck, ComparesWordByWord) {
    // The length of marks is part of the expectation: it fixes how many words the verse is cut
    // into. extra counts the typed words that were set against no word of the verse.
    struct Case {
        const char* name;
        std::vector<std::string> verse;
        const char* answer;
        const char* marks;
        int extra;
    };
    // Matching keeps the order of the words. For "a b c d" typed as "a c b d", a, c and d line up,
    // b is missed, and the typed b between c and d is left over: "+-++" with 1 extra. In "verses
    // 3-5" the reference stays one word, so of the typed 3 and 5 one is set against it as wrong
    // and the other is extra. A dash between letters does part words, with or without spaces about
    // it.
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
        {"an apostrophe inside counts: left out, a slip", {"don't fear"}, "dont fear", "~+", 0},
        {"an apostrophe at the end does not", {"the saints' rest"}, "the saints rest", "+++", 0},
        {"dashes part words",
         {"God--who is--love; well-known"},
         "God who is love well known",
         "++++++",
         0},
        {"a dash between digits does not", {"verses 3-5"}, "verses 3 5", "+-", 1},
        {"a missing word",
         {"Jesus wept and the Jews said"},
         "Jesus and the Jews said",
         "+-++++",
         0},
        {"an extra word", {"Jesus wept and"}, "Jesus wept sadly and", "+++", 1},
        {"two words swapped", {"a b c d"}, "a c b d", "+-++", 1},
        {"an empty answer", {"Pray without ceasing."}, "", "---", 0},
        {"numbers", {"JOHN 3:16 says 153 fish"}, "john 3:16 says 135 fish", "+++-+", 0},
        {"words across lines",
         {"Trust in the", "LORD with all"},
         "trust in\nthe lord  with all",
         "++++++",
         0},
        {"a word split over a line end", {"every-", "where"}, "every where", "++", 0},
        {"signs alone are no words", {"faith & hope -- love"}, "faith hope love", "+++", 0},
        {"a repeated word typed once counts for its first", {"holy holy holy"}, "holy", "+--", 0},
        {"a line wholly in parentheses is a note, left out",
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
        // Counted again from the flags, so that the stored total and the list of flags cannot
        // drift apart.
        const int right =
            static_cast<int>(std::count(check.right.begin(), check.right.end(), true));
        EXPECT_EQ(check.rightCount, right) << c.name;
        // The expected verdict is worked out from the row: no '-' and no extra word. A slip does
        // not spoil it, so "~+" with 0 extra is correct, while "+++" with 1 extra is not.
        EXPECT_EQ(check.correct(),
                  std::string(c.marks).find('-') == std::string::npos && c.extra == 0)
            << c.name;
    }
}

// One letter wrong, missing, extra, or two swapped, in a word of four letters or more.
TEST(WordCheck, AOneLetterSlipIsNoMiss) {
    // Here the verdict is written out in the row instead of being worked out from the marks, so a
    // change in what a slip costs shows up as a failing row.
    struct Case {
        const char* name;
        std::vector<std::string> verse;
        const char* answer;
        const char* marks;
        int extra;
        bool correct;
    };
    // A swap of neighbours counts as one slip though two places differ: "wrold" for "world".
    // "wurlt" has two letters replaced, o by u and d by t, and is wrong. An exact match is
    // preferred to a near one: "ward" is one letter away from "word" but equal to the second word,
    // so the marks are "-+" and not "~-". Digits get no such leniency, so 1290 for 1260 is wrong
    // although it has four characters.
    const Case cases[] = {
        {"a letter wrong",
         {"Todo lo puedo en Cristo que me fortalece."},
         "Todo lo puedo en Cristo que me fortalese",
         "+++++++~",
         0,
         true},
        {"a letter missing",
         {"The LORD is my shepherd"},
         "The Lord is my sheperd",
         "++++~",
         0,
         true},
        {"a letter extra", {"God so loved"}, "God so lovedd", "++~", 0, true},
        {"two letters swapped", {"the world"}, "the wrold", "+~", 0, true},
        {"a case and an accent do not even make a slip", {"JEHOV\x90"}, "jehove", "+", 0, true},
        {"two letters wrong are a wrong word", {"the world"}, "the wurlt", "+-", 0, false},
        {"a word of three letters has no slips", {"for God so"}, "for Gd so", "+-+", 0, false},
        {"nor a number",
         {"a thousand two hundred 1260 days"},
         "a thousand two hundred 1290 days",
         "++++-+",
         0,
         false},
        {"a slip beside a missing word",
         {"the world, that he gave"},
         "the wrold, that gave",
         "+~+-+",
         0,
         false},
        {"a right word goes before a slip", {"word ward"}, "ward", "-+", 0, false},
        {"a word typed for another is wrong, not missing and extra",
         {"Jesus wept."},
         "Jesus cried",
         "+-",
         0,
         false},
        {"a word really extra", {"Jesus wept."}, "Jesus wept bitterly", "++", 1, false},
        {"a missing word leaves the words after it right",
         {"In the beginning was the Word"},
         "In the beginning the Word",
         "+++-++",
         0,
         false},
    };
    for (const Case& c : cases) {
        const WordCheck check = checkWords(wordsOfLines(c.verse), c.answer);
        EXPECT_EQ(marks(check), c.marks) << c.name;
        EXPECT_EQ(check.extraCount, c.extra) << c.name;
        EXPECT_EQ(check.correct(), c.correct) << c.name;
        // slipCount has to agree with the marks, whatever else the row holds.
        EXPECT_EQ(check.slipCount,
                  std::count(check.marks.begin(), check.marks.end(), WordMark::Slip))
            << c.name;
    }
    // The typed word set against each of the verse's, for the screen to compare.
    const WordCheck check = checkWords(wordsOfLines(std::vector<std::string>{"Jesus wept not"}),
                                       "Jesus cried bitterly not");
    // One index into the typed words for each word of the verse. "wept" is paired with "cried" at
    // 1 although it is wrong, and "not" is found at 3. Index 2, "bitterly", appears nowhere in the
    // list and is the one extra word.
    EXPECT_EQ(check.typedAt, (std::vector<int>{0, 1, 3}));
    // Stops the test here if the size is off, because the next line reads typed[1].
    ASSERT_EQ(check.typed.size(), 4u);
    EXPECT_EQ(check.typed[1].key, "cried");
    EXPECT_EQ(check.extraCount, 1);
}

// A line wholly in parentheses is a note where the card has a verse besides: the answer may
// type it (then it is checked) or leave it out. A card of nothing else is checked whole.
TEST(WordCheck, NoteLinesAreOptional) {
    struct Case {
        const char* name;
        std::vector<std::string> verse;
        const char* answer;
        const char* marks;  // of the words held to
        int extra;
    };
    // Which notes are held to depends on the answer, and so does the length of marks. With
    // "(Selah)" and "[KJV]" about a verse of four words, typing KJV at the end gives five signs:
    // that note joins the verse and Selah drops out. A note begun is held to as a whole, so
    // leaving "own" out of "in our own words" costs a '-'. Words the verse accounts for do not
    // bring a note in: "the Lord" leaves "(the grace)" out although both have "the".
    const Case cases[] = {
        {"a verse in parentheses, typed",
         {"(For we walk by faith, not by sight:)"},
         "For we walk by faith, not by sight:",
         "++++++++",
         0},
        {"a verse in parentheses, left out",
         {"(For we walk by faith, not by sight:)"},
         "",
         "--------",
         0},
        {"a note typed is checked",
         {"I have all I need.", "(in our own words)"},
         "I have all I need in our own words",
         "+++++++++",
         0},
        {"a note typed in part",
         {"I have all I need.", "(in our own words)"},
         "I have all I need in our words",
         "+++++++-+",
         0},
        {"one note of two typed",
         {"(Selah)", "Be still, and know", "[KJV]"},
         "Be still and know KJV",
         "+++++",
         0},
        {"a word of the verse is not a note's", {"(the grace)", "the Lord"}, "the Lord", "++", 0},
        {"notes alone are the verse", {"(a b)", "[c]"}, "a b", "++-", 0},
        {"a line without a word is no verse", {"(Selah)", "--"}, "", "-", 0},
    };
    for (const Case& c : cases) {
        const WordCheck check = checkWords(wordsOfLines(c.verse), c.answer);
        // Comparing whole strings also catches a note wrongly kept or dropped, since either
        // changes the number of signs.
        EXPECT_EQ(marks(check), c.marks) << c.name;
        EXPECT_EQ(check.extraCount, c.extra) << c.name;
    }
    // The flags run parallel to the lines. The empty line gets false, so indexes stay in step with
    // the card's lines.
    EXPECT_EQ(noteLines(std::vector<std::string>{"(Selah)", "Be still", "", "[KJV]"}),
              (std::vector<bool>{true, false, false, true}));
    // The empty line holds no word and so cannot be the verse. That leaves the line in parentheses
    // as the verse itself, and its flag is false.
    EXPECT_EQ(noteLines(std::vector<std::string>{"(For we walk by faith)", ""}),
              (std::vector<bool>{false, false}));
}

TEST(WordCheck, WordsKnowWhereTheyStand) {
    // The second argument is the line number the words are to carry. splitWords leaves a word in
    // parentheses in the list, so leaving notes out is not its work.
    const std::vector<Word> words = splitWords("  (Selah)  well-known", 3);
    // The count is asserted first because the indexes below would otherwise run past the end.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].line, 3);
    // Offsets count from 0 and skip the signs about a word: two spaces and the parenthesis put the
    // S at 3, and the length of 5 leaves out both parentheses.
    EXPECT_EQ(words[0].start, 3);
    EXPECT_EQ(words[0].length, 5);
    EXPECT_EQ(words[0].key, "selah");
    EXPECT_EQ(words[1].start, 11);
    // "well" takes 11 to 14 and the dash 15, so the second half of the parted word starts at 16.
    EXPECT_EQ(words[2].start, 16);
    EXPECT_EQ(words[2].key, "known");
}

TEST(ReferenceCheck, CaseSpacesAndSeparatorsAreLoosened) {
    struct Case {
        const char* typed;
        bool same;
    };
    // A point or a comma may stand for the colon, but a semicolon may not. The space between book
    // and chapter may be missing or doubled. Anything after the verse number counts, so "3:16a" is
    // another reference.
    const Case cases[] = {
        {"JOHN 3:16", true}, {"john 3:16", true}, {"  John   3:16 ", true}, {"JOHN 3.16", true},
        {"JOHN 3,16", true}, {"JOHN3:16", true},  {"JOHN 3:16a", false},    {"JOHN 3;16", false},
        {"JN 3:16", true},   {"", false},
    };
    // The stored reference carries trailing blanks on purpose: they must not count against the
    // typed one.
    for (const Case& c : cases)
        EXPECT_EQ(sameReference("JOHN 3:16      ", c.typed), c.same) << '"' << c.typed << '"';
    // The literals are split after \x8f and \x86 because a hex escape takes in all the hex digits
    // that follow, and the E or e would become part of it.
    EXPECT_TRUE(
        sameReference("\x90TU\x8f"
                      "E 1:1",
                      "\x82tu\x86"
                      "e 1:1"));                               // case of accented letters
    // The word check lets an accent go, the reference check does not. The exception is the name of
    // a known book, as with GENESIS in the next test.
    EXPECT_FALSE(sameReference("\x90TUDE 1:1", "ETUDE 1:1"));  // but not their accents
}

// The books of the table in any of their names, on either kind of card.
TEST(ReferenceCheck, BooksInTheirCommonForms) {
    struct Case {
        const char* stored;
        const char* typed;
        bool same;
    };
    // Stored and typed names are compared as books, in any of the table's languages, so JUAN
    // matches John. The number in front belongs to the book: "2 Tim" and "II Timothy" are one, "1
    // Tim" is another. What follows the book must agree in full, so 8:28 does not answer 8:28-39.
    // For a name outside the table the space stays needed: "MEMORY1" fails where "john3:16"
    // passes.
    const Case cases[] = {
        {"JOHN 3:16", "Jn 3:16", true},
        {"JOHN 3:16", "john3:16", true},
        {"JOHN 3:16", "Juan 3:16", true},
        {"JOHN 3:16", "Jean 3.16", true},
        {"JN 3:16", "John 3:16", true},
        {"JUAN 3:16", "John 3:16", true},
        {"2TIM 3:16", "2 Tim 3:16", true},
        {"2TIM 3:16", "II Timothy 3:16", true},
        {"2TIM 3:16", "2 Timoteo 3:16", true},
        {"PS 23:1", "Psalm 23:1", true},
        {"PS 23:1", "Salmos 23:1", true},
        {"SAL 23:1", "Ps 23:1", true},
        {"PHIL 4:13", "Php 4:13", true},
        {"PHIL 4:13", "FIL 4:13", true},
        {"1 COR 13:4", "1Cor 13:4", true},
        {"ROM 8:28-39", "Romans 8:28-39", true},
        {"ROM 8:28-39", "Rom 8:28", false},
        {"JOHN 3:16", "JOHN 3:17", false},
        {"JOHN 3:16", "1 John 3:16", false},
        {"2TIM 3:16", "1 Tim 3:16", false},
        {"PHIL 4:13", "Phlm 4:13", false},
        {"G\x90NESIS 1:1", "Genesis 1:1", true},
        // A name of no book: as before.
        {"MEMORY 1", "memory 1", true},
        {"MEMORY 1", "MEMORY1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameReference(c.stored, c.typed), c.same) << c.stored << " / " << c.typed;
}

// What the typed keys leave in a field of two rows of ten.
TEST(AnswerField, KeysAndWrapping) {
    // One string in keys is one key press, a character or a named key. last is the result of the
    // final press alone.
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> rows;
        AnswerKey last;
    };
    // Makes one key of each byte, which suits code page text, where a byte is a character. UTF-8
    // text would be cut apart, so the Unicode table below spells its keys out.
    auto chars = [](const std::string& text) {
        std::vector<std::string> keys;
        for (char c : text) keys.emplace_back(1, c);
        return keys;
    };
    // Takes the list by value and returns it with one key more.
    auto plus = [](std::vector<std::string> keys, const std::string& k) {
        keys.push_back(k);
        return keys;
    };
    // In "the Lord is" the text up to the i fills ten places. The s does not fit, so "is" moves
    // down and the first row keeps its blank. Erasing the s wraps the text anew, and it fits one
    // row again. In "abcde ghij k" the space would be the eleventh character: it ends the row and
    // shows in neither. A refused key leaves the rows as they were, so the u after twenty letters
    // is lost.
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
        // A new field for each row of the table, so no text carries over from the case before.
        AnswerField field(2, 10);
        AnswerKey last = AnswerKey::Ignored;
        // Results of the earlier presses are overwritten unseen. A key among them that wrongly
        // left something behind would still show in the rows compared below.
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
    // Stops at the first key not taken, since the comparisons after it would mean nothing.
    for (char c : verse) ASSERT_EQ(field.press(std::string(1, c)), AnswerKey::Typed);
    // text() gives back the characters as typed, with no sign of where the rows were broken.
    EXPECT_EQ(field.text(), verse);
    // The first row holds 69 of 70 columns with its closing blank, so "whosoever" goes down whole.
    // The rest would need 72 columns, so "life." goes down to a third row.
    ASSERT_EQ(field.rows().size(), 3u);
    EXPECT_EQ(field.rows()[0],
              "For God so loved the world, that he gave his only begotten Son, that ");
    EXPECT_EQ(field.rows()[1].substr(0, 9), "whosoever");
}

TEST(FirstLetters, RevealsWordByWord) {
    const std::vector<std::string> lines = {"Jesus wept.", "", "(\x90lan) 3:16"};
    // A letter or digit becomes an underscore, while blanks and other signs stay to show the shape
    // of the line: "3:16" becomes "_:__".
    EXPECT_EQ(hiddenLine(lines[0]), "_____ ____.");
    EXPECT_EQ(hiddenLine(lines[2]), "(____) _:__");
    FirstLetters letters(lines);
    // The empty line adds no word, and "3:16" is a single one, asked by its first digit.
    ASSERT_EQ(letters.words().size(), 4u);
    // A key that is neither letter nor digit is not taken as an answer: it costs no miss and the
    // same word is still asked.
    EXPECT_EQ(letters.press("."), FirstLetters::Step::Ignored);
    EXPECT_EQ(letters.press(key::kEnter), FirstLetters::Step::Ignored);
    EXPECT_EQ(letters.press("j"), FirstLetters::Step::Right);
    // A wrong key uses up the word. "wept" is counted as missed and the next press is held against
    // the word after it.
    EXPECT_EQ(letters.press("x"), FirstLetters::Step::Wrong);
    EXPECT_EQ(letters.press("E"), FirstLetters::Step::Right);  // the accent does not count
    EXPECT_EQ(letters.misses(), 1);
    EXPECT_FALSE(letters.finished());
    // Giving up turns the words still unasked into misses. One is left, "3:16", so the count goes
    // from 1 to 2.
    letters.giveUp();
    EXPECT_TRUE(letters.finished());
    EXPECT_EQ(letters.misses(), 2);
    // One flag per word in order. A word given up is false, just like one answered wrongly.
    EXPECT_EQ(letters.right(), (std::vector<bool>{true, false, true, false}));
    // This key would have fitted the last word, but once all words are settled no press changes
    // the result.
    EXPECT_EQ(letters.press("3"), FirstLetters::Step::Ignored);
}

TEST(FirstLetters, ANoteLineIsAskedOnlyWhenItIsTheVerse) {
    const std::vector<std::string> verse = {"(For we walk by faith, not by sight:)"};
    FirstLetters whole(verse);
    // With no other line on the card, the line in parentheses is the verse, and all eight of its
    // words are asked.
    EXPECT_FALSE(whole.isNote(0));
    ASSERT_EQ(whole.words().size(), 8u);
    EXPECT_EQ(whole.press("f"), FirstLetters::Step::Right);
    const std::vector<std::string> noted = {"Be still, and know", "(Selah)"};
    FirstLetters letters(noted);
    // Beside a verse the same kind of line is a note: its word is left out of words(), which holds
    // the four of the first line.
    EXPECT_TRUE(letters.isNote(1));
    EXPECT_EQ(letters.words().size(), 4u);
}

// The same rules on the texts of a Unicode pack.
TEST(UnicodeWordCheck, ComparesFoldedWords) {
    struct Case {
        const char* name;
        std::vector<std::string> verse;
        const char* answer;
        const char* marks;
        int extra;
    };
    // Length for a slip is counted in characters, not bytes: a Korean word of four syllables can
    // have one, while a Chinese character is a word of its own and can only be right or wrong. In
    // the Chinese row the comma is no word, and the eighth of nine characters is left out, which
    // gives seven right, one missed and one right. A curly and a straight apostrophe are the same
    // character here, so that row has no slip.
    const Case cases[] = {
        {"Cyrillic, case and Ё",
         {"Ибо так возлюбил Бог мир, ещё"},
         "ибо ТАК возлюбил бог мир еще",
         "++++++",
         0},
        {"Greek accents and the final sigma",
         {"Ἐν ἀρχῇ ἦν ὁ λόγος"},
         "εν αρχη ην ο λογοσ",
         "+++++",
         0},
        {"Spanish accents", {"JEHOVÁ es mi pastor;"}, "Jehova es mi pastor", "++++", 0},
        {"Vietnamese tones", {"Ban đầu có Ngôi Lời"}, "ban đau co ngoi loi", "+++++", 0},
        {"decomposed input is the same word", {"é"}, "e\u0301", "+", 0},
        {"Korean words are parted by spaces",
         {"하나님이 세상을 이처럼 사랑하사"},
         "하나님이 세상을 사랑하사",
         "++-+",
         0},
        {"Chinese: each character a word",
         {"太初有道，道與神同在"},
         "太初有道道與神在",
         "+++++++-+",
         0},
        {"Japanese kana too", {"はじめに"}, "はじめに", "++++", 0},
        {"an em dash parts words", {"Бог—любовь"}, "Бог любовь", "++", 0},
        {"a typed apostrophe matches a curly one", {"don\u2019t fear"}, "don't fear", "++", 0},
        {"full-width letters", {"ＡＢ cd"}, "ab ＣＤ", "++", 0},
        {"a wrong word", {"Слово было у Бога"}, "Слово было с Бога", "++-+", 0},
        {"a slip in Cyrillic", {"Ибо так возлюбил"}, "Ибо так возлюбал", "++~", 0},
        {"a slip in a Korean word", {"이처럼 사랑하사"}, "이처럼 사랑하서", "+~", 0},
        {"a Chinese character is no word of four", {"太初有道"}, "太初有首", "+++-", 0},
    };
    for (const Case& c : cases) {
        // The kind is given to both calls: the verse and the answer must be cut and folded by the
        // same rules, or equal words would not compare equal.
        const WordCheck check =
            checkWords(wordsOfLines(c.verse, PackKind::Unicode), c.answer, PackKind::Unicode);
        EXPECT_EQ(marks(check), c.marks) << c.name;
        EXPECT_EQ(check.extraCount, c.extra) << c.name;
    }
}

TEST(UnicodeWordCheck, WordsKnowTheirBytesAndColumns) {
    // start and length count bytes, for cutting the line. column counts places on the screen, for
    // drawing. The two part ways as soon as a character takes more than one byte.
    const std::vector<Word> words = splitWords("«Слово» 太初 e\u0301x", 2, PackKind::Unicode);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0].line, 2);
    EXPECT_EQ(words[0].start, 2);  // past the two bytes of «
    // Five Cyrillic letters of two bytes each.
    EXPECT_EQ(words[0].length, 10);
    EXPECT_EQ(words[0].column, 1);
    EXPECT_EQ(words[0].key, "слово");
    // The opening quote, five letters, the closing quote and the blank fill columns 0 to 7.
    EXPECT_EQ(words[1].column, 8);
    EXPECT_EQ(words[2].column, 10);  // after a wide character
    // The two Chinese characters take 8 to 11 and the blank 12. The accent on the e takes no
    // column, and the key below drops it.
    EXPECT_EQ(words[3].column, 13);
    EXPECT_EQ(words[3].key, "ex");
    // Devanagari's spacing vowel signs take a column each, as the terminal shows them.
    const std::vector<Word> hindi = splitWords("यीशु रोया। ok", 1, PackKind::Unicode);
    ASSERT_EQ(hindi.size(), 3u);
    // The first word is three columns wide: two consonants and one spacing sign, while the sign
    // below the second consonant takes none. With the blank, the next word starts at 4.
    EXPECT_EQ(hindi[1].column, 4);
    // Four columns of the second word, the danda and the blank lead from 4 to 10.
    EXPECT_EQ(hindi[2].column, 10);
}

TEST(UnicodeReferenceCheck, CaseFullWidthFormsAndBookNamesAreLoosened) {
    struct Case {
        const char* stored;
        const char* typed;
        bool same;
    };
    // Full-width digits and colon count as the plain ones. A book is matched across scripts and
    // between traditional and simplified characters, but the number in front still tells books
    // apart. Accents are dropped for a book's name alone: GÉNESIS matches without its accent,
    // JEHOVÁ does not.
    const Case cases[] = {
        {"ИОАННА 3:16", "иоанна 3.16", true},     {"ИОАННА 3:16", "Иоанна  3:16", true},
        {"요한복음 3:16", "요한복음 3:16", true}, {"約翰福音 3:16", "約翰福音 ３：１６", true},
        {"JEHOVÁ 1:1", "JEHOVA 1:1", false},      {"ИОАННА 3:16", "ИОАННА 3:17", false},
        {"約翰福音 3:16", "约翰福音3:16", true},  {"ИОАННА 3:16", "Ин 3:16", true},
        {"JOHN 3:16", "ＪＯＨＮ ３：１６", true}, {"GÉNESIS 1:1", "Genesis 1:1", true},
        {"요한 3:16", "요한복음 3:16", true},     {"2TIM 3:16", "2 Тим 3:16", true},
        {"JUAN 3:16", "Иоанна 3:16", true},       {"ИОАННА 3:16", "1 Ин 3:16", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameReference(c.stored, c.typed, PackKind::Unicode), c.same) << c.typed;
}

TEST(UnicodeAnswerField, CountsColumnsAndTakesAnyCharacterAFieldTakes) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> rows;
        AnswerKey last;
    };
    // Rows are measured in columns: nine letters and a wide character need eleven, so the latter
    // goes down. With a blank in front, the word of nine letters and the wide character is itself
    // eleven wide and would not fit a row whole, so it is cut. The letter र fits as the tenth
    // column, but its sign would be the eleventh, and the pair goes down together. Ten wide
    // characters fill both rows, so the eleventh is refused.
    const Case cases[] = {
        {"Cyrillic wraps at a word by columns",
         {"С", "л", "о", "в", "о", " ", "б", "ы", "л", "о", "й"},
         {"Слово ", "былой"},
         AnswerKey::Typed},
        {"a wide character that does not fit starts the next row",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "神"},
         {"abcdefghi", "神"},
         AnswerKey::Typed},
        {"a word too long to go down with a wide character is cut",
         {" ", "b", "c", "d", "e", "f", "g", "h", "i", "j", "神"},
         {" bcdefghij", "神"},
         AnswerKey::Typed},
        {"a letter whose vowel sign does not fit goes to the next row with it",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "र", "ो"},
         {"abcdefghi", "रो"},
         AnswerKey::Typed},
        {"a mark joins its letter and Backspace takes both",
         {"x", "e", "\u0301", key::kBackspace},
         {"x"},
         AnswerKey::Erased},
        {"a code page key types its character", {"\x82"}, {"é"}, AnswerKey::Typed},
        {"the separator is refused", {"a", "\\"}, {"a"}, AnswerKey::Refused},
        {"right-to-left text is refused", {"a", "א"}, {"a"}, AnswerKey::Refused},
        {"a zero-width space is refused", {"a", "\u200B"}, {"a"}, AnswerKey::Refused},
        {"the full field refuses a wide character",
         {"神", "神", "神", "神", "神", "神", "神", "神", "神", "神", "神"},
         {"神神神神神", "神神神神神"},
         AnswerKey::Refused},
    };
    for (const Case& c : cases) {
        // Ten is a number of columns here too: "Слово " takes eleven bytes but six columns, and
        // there is room for more.
        AnswerField field(2, 10, PackKind::Unicode);
        AnswerKey last = AnswerKey::Ignored;
        // A key is a whole UTF-8 character, or a single code page byte, which the field turns into
        // its Unicode character.
        for (const std::string& k : c.keys) last = field.press(k);
        EXPECT_EQ(field.rows(), c.rows) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST(UnicodeFirstLetters, FoldedFirstCharacters) {
    const std::vector<std::string> lines = {"Ἐν ἀρχῇ 神道", "하나님이 Ёж"};
    // The underscores keep the width of the text they hide, so the two Chinese characters get
    // four.
    EXPECT_EQ(hiddenLine(lines[0], PackKind::Unicode), "__ ____ ____");
    EXPECT_EQ(hiddenLine(lines[1], PackKind::Unicode), "________ __");   // Hangul is wide
    EXPECT_EQ(hiddenLine("यीशु रोया।", PackKind::Unicode), "___ ____।");  // a column a sign
    FirstLetters letters(lines, PackKind::Unicode);
    // Two Greek words, two Chinese characters asked one by one, one Korean word and one Cyrillic
    // word.
    ASSERT_EQ(letters.words().size(), 6u);
    EXPECT_EQ(letters.press("\u0301"), FirstLetters::Step::Ignored);  // a mark alone
    EXPECT_EQ(letters.press("."), FirstLetters::Step::Ignored);
    // Case and breathing mark are folded away on both sides, so a plain small epsilon answers the
    // capital with its mark.
    EXPECT_EQ(letters.press("ε"), FirstLetters::Step::Right);
    EXPECT_EQ(letters.press("Α"), FirstLetters::Step::Right);
    EXPECT_EQ(letters.press("神"), FirstLetters::Step::Right);
    // The word asked is now the second character, 道, so the same key that was right before is a
    // miss.
    EXPECT_EQ(letters.press("神"), FirstLetters::Step::Wrong);
    // A Korean word is answered by its whole first syllable.
    EXPECT_EQ(letters.press("하"), FirstLetters::Step::Right);
    EXPECT_EQ(letters.press("е"), FirstLetters::Step::Right);
    EXPECT_EQ(letters.misses(), 1);
    // Six presses were taken as answers, one for each word. The miss settled its word as well, and
    // the two ignored keys used up none.
    EXPECT_TRUE(letters.finished());
}

}  // namespace
}  // namespace vk
