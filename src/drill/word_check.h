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
};

// The words of a text as text/words.h parts and folds them, each marked with `line`.
std::vector<Word> splitWords(std::string_view text, int line = 0,
                             PackKind kind = PackKind::Classic);
// A line that stands wholly in parentheses or brackets, such as "(in our own words)", is
// a note on the card, not a part of the verse: nobody types it.
bool isNoteLine(std::string_view line);
// The words of the verse in several lines, in reading order, each line ending a word;
// note lines have none.
std::vector<Word> wordsOfLines(std::span<const std::string> lines,
                               PackKind kind = PackKind::Classic);

struct WordCheck {
    std::vector<bool> right;  // per word of the verse, in order
    int rightCount = 0;
    int extraCount = 0;  // words of the answer that stand for no word of the verse
    bool correct() const { return rightCount == static_cast<int>(right.size()) && extraCount == 0; }
};

// The words of `answer` aligned with those of the verse by their longest common
// subsequence, so that a missing or an extra word leaves the words after it right.
WordCheck checkWords(const std::vector<Word>& verse, std::string_view answer,
                     PackKind kind = PackKind::Classic);

// A letter or digit of code page 437, and a character as the check compares it: the words'
// own (text/words.h).
using words::foldCharacter;
using words::isWordCharacter;

// Whether a typed reference names the stored one: letter case and runs of spaces do
// not count, and "." and "," stand for ":"; nothing else is loosened, but for the
// full-width forms of a Unicode text, which stand for the plain ones.
bool sameReference(std::string_view stored, std::string_view typed,
                   PackKind kind = PackKind::Classic);

}  // namespace vk
