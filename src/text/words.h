#pragma once
// The words of a verse, the same for the drill's typed check and versekit-pack's crib: which
// characters make words and which part them, and the form in which a word is compared. A
// text is code page 437 (a classic pack's) or UTF-8 (a Unicode pack's); the code page is
// classified by a table of its own, so that a classic text never reads utf8proc's tables.
#include <string>
#include <string_view>
#include <vector>

namespace vk::words {

// A word as it stands in a text, and the form in which it is compared: letter case, the
// punctuation at its ends and the accents of its letters do not count.
struct TextWord {
    int start = 0;        // offset of its first letter or digit in the text
    int length = 0;       // up to and including its last letter or digit
    int firstLength = 0;  // bytes of its first character, with the marks that follow it
    int column = 0;       // where it starts on the screen, from the text's start
    std::string key;
};

// Words are parted by spaces (line breaks included), by "--" and by "-" between two
// letters. A part without a letter or digit is no word, nor is one whose key folds away:
// nothing typed could stand for it. In a Unicode text every dash counts as "-", and a
// character of a script written without spaces (Chinese, Japanese) is a word of its own;
// letter case and accents fold as unicode::foldForComparison has it, and a curly
// apostrophe is "'".
std::vector<TextWord> codePageWords(std::string_view text);
std::vector<TextWord> utf8Words(std::string_view text);

// A code page character as the words see it, which is how Unicode classes the character it
// stands for: the code page's Greek letters, "ƒ", "µ", "ª", "º" and "ⁿ" are letters, "½",
// "¼" and "²" numbers, the no-break space a space. The control bytes 0, 9, 10 and 13 are
// spaces too: a typed answer breaks its lines with them, a damaged record pads with 0.
bool isLetter(unsigned char c);
// Letters, digits and other numbers.
bool isWordCharacter(unsigned char c);
bool isSpace(unsigned char c);

// A code page character as words are compared: lower case, without its accent ("ae" for
// the ligature, "ss" for the sharp s).
std::string foldCharacter(unsigned char c);

}  // namespace vk::words
