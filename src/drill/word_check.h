#pragma once
// The checks of a typed answer, apart from any screen: the words of a verse and of an
// answer, compared word by word, and the reference compared as a whole. Texts are those of
// the pack's kind: code page 437 for a classic pack, UTF-8 for a Unicode one.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/pack_kind.h"
#include "text/words.h"

namespace vk {

// A word as it stands in a text, and the form in which it is compared: letter case,
// the punctuation at its ends and the accents of its letters do not count.
struct Word {
    int line = 0;    // which of the texts given it comes from
    int start = 0;   // offset of its first letter or digit in that text
    int length = 0;  // up to and including its last letter or digit
    int column = 0;  // where it starts on the screen, from the text's start
    std::string key;
    bool note = false;  // of a note line, which an answer may leave out
};

// The words of a text as text/words.h parts and folds them, each marked with `line`.
std::vector<Word> splitWords(std::string_view text, int line = 0,
                             PackKind kind = PackKind::Classic);
// A line that stands wholly in parentheses or brackets, such as "(in our own words)".
bool isNoteLine(std::string_view line);
// Which lines of a card are notes: those of isNoteLine on a card that has a line of verse
// besides, with a word in it. A card of nothing else is its own verse, parentheses and all
// ("(For we walk by faith, not by sight:)").
std::vector<bool> noteLines(std::span<const std::string> lines, PackKind kind = PackKind::Classic);
// The words of the verse in several lines, in reading order, each line ending a word; the
// words of note lines marked.
std::vector<Word> wordsOfLines(std::span<const std::string> lines,
                               PackKind kind = PackKind::Classic);

// How a word of the verse was typed. A slip is one letter wrong, missing or extra, or two
// letters next to each other swapped, in a word of four letters or more and no digits: it is
// told apart from a miss and does not by itself make the answer wrong.
enum class WordMark : unsigned char { Right, Slip, Missed };

struct WordCheck {
    // The words of the verse the answer is held to: a note line it left out is not.
    std::vector<Word> words;
    // Per word of `words`: typed as it stands, how it was typed, and the word of `typed` set
    // against it (-1 for none: left out). A missed word set against a typed one was typed
    // wrong.
    std::vector<bool> right;
    std::vector<WordMark> marks;
    std::vector<int> typedAt;
    std::vector<Word> typed;  // the words of the answer
    int rightCount = 0;
    int slipCount = 0;
    int extraCount = 0;  // words of the answer that stand for no word of the verse
    bool correct() const {
        return rightCount + slipCount == static_cast<int>(words.size()) && extraCount == 0;
    }
};

// The words of `answer` aligned with those of the verse: first as many of them right as can
// be, so that a missing or an extra word leaves the words after it right, then as many slips,
// then each word typed in the place of another set against it, which is then a wrong word and
// not a missing and an extra one. A note line counts when the answer has a word of it, right
// or slipped.
WordCheck checkWords(const std::vector<Word>& verse, std::string_view answer,
                     PackKind kind = PackKind::Classic);

// A letter or digit of code page 437, and a character as the check compares it: the words'
// own (text/words.h).
using words::foldCharacter;
using words::isWordCharacter;

// Whether a typed reference names the stored one: letter case and runs of spaces do
// not count, and "." and "," stand for ":"; the full-width forms of a Unicode text stand for
// the plain ones. Where both name a book of records/bible_books.h, a name of the same book in
// any of its forms and languages will do ("2 Tim", "II Timothy" for "2TIM"; "Juan" for
// "JOHN"), accents not counting and with or without a space before the numbers, which must
// be the same ("8:28-39" as a whole).
bool sameReference(std::string_view stored, std::string_view typed,
                   PackKind kind = PackKind::Classic);

}  // namespace vk
