#pragma once
// What the reveal of a typed answer shows beside the card, apart from any screen: how each
// word of the card and of the answer is shaded, the letters of a slipped or wrong word that
// the word set against it has not, and the answer laid out in rows, shortened where it does
// not fit them.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drill/word_check.h"

namespace vk {

// How a stretch of text is drawn on the reveal.
enum class Shade : unsigned char {
    Plain,   // as the text around it
    Slip,    // a slipped word
    Missed,  // a word left out, typed wrong, or typed for no word of the card
    Letter,  // a letter of a slipped or wrong word that the word set against it has not
};

// Bytes [offset, offset + length) of a text, drawn in one shade.
struct ShadedRun {
    int offset = 0;
    int length = 0;
    Shade shade = Shade::Plain;
};

// The letters two texts do not share, as runs of each (Shade::Letter): their characters (a
// code page character; a Unicode character with its marks) compared as words are, letter
// case and accents not counting, as many as can be matched in order.
struct LetterDifference {
    std::vector<ShadedRun> first, second;
    int matched = 0;  // characters matched
    int longer = 0;   // characters compared of the text that has more
    // Whether the texts have at least half their letters in common, so that the letters that
    // differ say something: "believed" and "believeth" do, "sixth" and "gift" do not.
    bool alike() const { return matched > 0 && 2 * matched >= longer; }
};
LetterDifference differingLetters(std::string_view first, std::string_view second,
                                  PackKind kind = PackKind::Classic);

// A text of `length` bytes in `shade` with `letters` in Shade::Letter: runs over its whole
// length, in order.
std::vector<ShadedRun> shadedText(int length, Shade shade, const std::vector<ShadedRun>& letters);

// The runs of every word of a check on either side, from the word's start: `card` per word
// of check.words (their texts in `lines`), `typed` per word of check.typed (in `typed`).
// A word drawn plain has none; a wrong word not alike() the word set against it is marked
// whole, as is one left out or typed for no word.
struct AnswerShades {
    std::vector<std::vector<ShadedRun>> card, typed;
};
AnswerShades shadeAnswer(const WordCheck& check, std::span<const std::string> lines,
                         std::string_view typed, PackKind kind = PackKind::Classic);

// A piece of text where rows showing an answer have it.
struct RowPiece {
    int row = 0;     // from 0
    int column = 0;  // from the rows' first column
    std::string text;
    Shade shade = Shade::Plain;
};

// What stands for the words of an answer left out of rows too small for it.
inline constexpr std::string_view kLeftOut = "...";

// The answer `typed` as `rows` rows of `width` columns show it: its words parted by one
// space and wrapped at words, one longer than a row cut at the row's end. Where the whole
// does not fit, words that match the card give way to kLeftOut, those farthest from a
// difference (a word not right, or left out before or after it) first; where the
// differences alone do not fit, the rows end with kLeftOut.
std::vector<RowPiece> answerRows(std::string_view typed, const WordCheck& check,
                                 const AnswerShades& shades, int rows, int width,
                                 PackKind kind = PackKind::Classic);

}  // namespace vk
