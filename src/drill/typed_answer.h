#pragma once
// Answers typed instead of spoken, on the card screen: the answer field or the hidden
// verse of the first letters while the question stands, then the words the answer
// missed or slipped marked on the revealed card, what was typed under it, and the
// program's verdict in the prompt box.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "drill/typed_compare.h"
#include "drill/word_check.h"
#include "formats/grade.h"
#include "program/answer_mode.h"
#include "program/session_state.h"
#include "screen/attribute.h"
#include "screen/ui.h"

namespace vk {

// Marked words stand out on the card's 0 on 7 in every palette: a bright foreground is
// also bold where a terminal has eight colours or none. A slip has colours of its own, and
// the letters of a slipped or wrong word that differ from the other side's stand out in both.
inline constexpr int kMarkForeground = kBrightWhite;
inline constexpr int kMarkBackground = kRed;
inline constexpr int kSlipForeground = kBlack;
inline constexpr int kSlipBackground = kBrown;
inline constexpr int kLetterForeground = kYellow;
inline constexpr int kLetterBackground = kRed;

using PromptLines = std::array<std::string, 3>;
using VerseLines = std::array<std::string, kVerseLines>;

// The card as the answer was checked against it, and how it went.
struct TypedAnswer {
    AnswerMode mode = AnswerMode::Typed;
    Direction direction = Direction::ReferenceToVerse;
    PackKind kind = PackKind::Classic;  // of the card's texts
    // The verse's words and how each was answered, in Reference to Verse; the first letters
    // give only the words and their marks.
    WordCheck check;
    AnswerShades shades;  // of a typed verse
    std::string typed;    // the verse or the reference as typed
    int misses = 0;       // the wrong first letters
    bool referenceRight = false;
    bool correct = false;
    bool withdrawn = false;  // the first key ended it, nothing read (FirstKeyCheck)

    Grade verdict() const { return correct ? Grade::Correct : Grade::Missed; }
};

// The prompt of the question, three lines of 52 characters.
PromptLines typedQuestionPrompt(AnswerMode mode, Direction direction);

// Shown the first key of an answer before the answer takes it: true when that key is no part
// of the answer but ends it unread (the card loop's key that takes back the grade before).
using FirstKeyCheck = std::function<bool(const std::string& key)>;

// Reads the answer while the question side, the prompt and the title bar stand. `lines`
// are the verse lines as stored, separator first; the texts are of the pack's kind, and
// so is what the answer may hold.
TypedAnswer readTypedAnswer(Ui& ui, AnswerMode mode, Direction direction,
                            const std::string& reference, const VerseLines& lines,
                            PackKind kind = PackKind::Classic, const FirstKeyCheck& firstKey = {});

// The prompt of the reveal: what was right, the verdict and the keys.
PromptLines verdictPrompt(const TypedAnswer& answer);

// Writes the words the answer missed, typed wrong or slipped (or the reference) over the
// revealed card in their colours.
void markAnswer(Ui& ui, const TypedAnswer& answer, const std::string& reference,
                const VerseLines& lines);

// Whether the answer was typed, so that the reveal shows it: a verse or a reference, not
// first letters.
bool showsTyped(const TypedAnswer& answer);
// Whether a key shows the whole typed verse in the card in place of the card's text.
bool showsInCard(const TypedAnswer& answer);

// What was typed, under the card, marked as on the card (shortened where it does not fit),
// and the key that shows it whole where there is one.
void showTypedRows(Ui& ui, const TypedAnswer& answer, const std::string& reference);
// The whole typed verse over the card's lines, marked; and the key that shows the card again.
void showAnswerInCard(Ui& ui, const TypedAnswer& answer);
// The key's line as it is while the card's text shows.
void showCardHint(Ui& ui, const TypedAnswer& answer);
// Takes away what showTypedRows wrote.
void clearTypedRows(Ui& ui);

}  // namespace vk
