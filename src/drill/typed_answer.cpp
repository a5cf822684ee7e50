/*
 * Asks for an answer typed from memory, judges it and shows the result on the card and the desk
 * below it. readTypedAnswer reads the keys, through a dotted field or letter by letter, and
 * gathers the text, the word check and the shades in one TypedAnswer. The verdict, marking and
 * display functions read no keys and take their branch from that answer's mode, direction and
 * kind, so they come after it. markAnswer also needs the same reference and lines the answer was
 * read against, because the stored offsets point into them.
 */
#include "drill/typed_answer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "drill/answer_field.h"
#include "drill/card_layout.h"
#include "drill/first_letters.h"
#include "formats/key_text.h"
#include "text/unicode_text.h"

namespace vk {

namespace {

constexpr int kPromptWidth = 52;
constexpr int kVerdictWidth = 53;  // as wide as the grading choices it stands for

// What was typed stands on the desk under the card box and its shadow, its text in line with
// the prompt's and ending under the card box's right edge; the key that shows it whole in
// the card, on the desk's last row.
constexpr int kTypedRow = 16;
constexpr int kTypedRows = 2;
constexpr int kTypedLabelColumn = 4;
constexpr int kTypedColumn = kPromptColumn;
constexpr int kTypedWidth = 63;
constexpr const char* kTypedLabel = "YOU TYPED:";
constexpr int kHintRow = 24;
constexpr int kDeskColumn = 2;
constexpr int kDeskWidth = 78;
constexpr int kCardAreaWidth = 71;

// Verse lines are shown from their second character: the first is the separator. A
// Unicode card's lines are already of the width the screen has for them.
VerseLines shownLines(const VerseLines& lines, PackKind kind) {
    VerseLines shown;
    for (int k = 0; k < kVerseLines; ++k) {
        // An empty line has no separator to drop, and substr(1) on it would throw. Its slot stays
        // empty, so line numbers still match the card's rows.
        if (lines[k].empty()) continue;
        shown[k] = kind == PackKind::Unicode ? lines[k].substr(1) : lines[k].substr(1, kVerseWidth);
    }
    return shown;
}

TextForm formOf(PackKind kind) {
    return kind == PackKind::Unicode ? TextForm::Utf8 : TextForm::CodePage437;
}

std::string centred(const std::string& text) {
    // An odd space goes to the left: a text of 33 characters leaves 19 free, 10 before it and 9
    // after. A text wider than the prompt gets no padding and is not cut.
    const int free = std::max(0, kPromptWidth - static_cast<int>(text.size()));
    const int left = (free + 1) / 2;
    return std::string(left, ' ') + text + std::string(free - left, ' ');
}

void refuse(Ui& ui) {
    ui.refusalTone();  // the next key is read while it sounds
}

// The field's rows as typed so far, the free positions dotted; only rows that changed
// are written again.
void drawField(Ui& ui, const AnswerField& field, int row, int column,
               std::vector<std::string>& drawn) {
    ui.setColours(kBlack, kLightGrey);
    const std::vector<std::string>& rows = field.rows();
    const bool unicode = field.kind() == PackKind::Unicode;
    for (int r = 0; r < field.rowCount(); ++r) {
        std::string text = r < static_cast<int>(rows.size()) ? rows[r] : std::string();
        // Counted in screen columns for UTF-8 text, where a character may take several bytes or
        // two columns; counting bytes would leave the row short of dots.
        const int used = unicode ? unicode::columnWidth(text) : static_cast<int>(text.size());
        // Filling up to the full width also puts dots over characters that were just erased.
        text.append(static_cast<std::size_t>(std::max(0, field.width() - used)), '.');
        // The caller starts with empty strings in `drawn`, which differ from a dotted row, so the
        // first call writes the whole field.
        if (drawn[r] == text) continue;
        ui.writeAt(row + r, column, text, formOf(field.kind()));
        drawn[r] = std::move(text);
    }
}

// Whether the key is the first of the answer and the check takes it.
bool endsUnread(const FirstKeyCheck& firstKey, bool& first, const std::string& key) {
    // The flag is cleared by the first call whatever the check says, so later keys are not offered
    // to it. An empty check lets the first key through to the answer.
    return std::exchange(first, false) && firstKey && firstKey(key);
}

// Reads keys into a dotted field until Enter or Esc; returns what was typed, or nothing when
// the first key ended it.
std::optional<std::string> readField(Ui& ui, int rows, int width, int row, int column,
                                     PackKind kind, const FirstKeyCheck& firstKey) {
    AnswerField field(rows, width, kind);
    std::vector<std::string> drawn(rows);
    drawField(ui, field, row, column, drawn);
    // Flushed once the field is drawn, so that keys struck earlier do not count as the answer's
    // first key.
    ui.flushKeyboard();
    for (bool first = true;;) {
        const std::string key = ui.waitKeyOrPaste();
        if (endsUnread(firstKey, first, key)) return std::nullopt;
        switch (field.press(key)) {
            case AnswerKey::Typed:
            case AnswerKey::Erased:
                drawField(ui, field, row, column, drawn);
                break;
            // Something went in and something did not: the rows are drawn again for what was kept,
            // and the tone tells of the rest.
            case AnswerKey::TypedPart:
                drawField(ui, field, row, column, drawn);
                refuse(ui);
                break;
            case AnswerKey::Refused:
                refuse(ui);
                break;
            case AnswerKey::Ignored:
                break;
            case AnswerKey::Check:
                // The optional holds a value even when the text is empty; nullopt alone means the
                // answer was withdrawn.
                return field.text();
        }
    }
}

void writeWord(Ui& ui, const VerseLines& shown, const Word& word, bool marked, PackKind kind) {
    if (marked)
        ui.setColours(kMarkForeground, kMarkBackground);
    else
        ui.setColours(kBlack, kLightGrey);
    // `start` and `length` cut bytes out of the line, while `column` places the word on the
    // screen. They differ once UTF-8 text has a character of several bytes, so one cannot stand in
    // for the other.
    ui.writeAt(kFirstVerseRow + word.line, kVerseColumn + word.column,
               std::string_view(shown[word.line]).substr(word.start, word.length), formOf(kind));
}

int widthOf(std::string_view text, PackKind kind) {
    return kind == PackKind::Unicode ? unicode::columnWidth(text) : static_cast<int>(text.size());
}

// The colours of a shade, on text of `foreground` on `background`.
void setShade(Ui& ui, Shade shade, int foreground, int background) {
    // Plain alone takes the caller's colours. The other shades have fixed ones, so a marked run
    // looks the same on the grey card and on the blue desk.
    switch (shade) {
        case Shade::Plain:
            ui.setColours(foreground, background);
            break;
        case Shade::Slip:
            ui.setColours(kSlipForeground, kSlipBackground);
            break;
        case Shade::Missed:
            ui.setColours(kMarkForeground, kMarkBackground);
            break;
        case Shade::Letter:
            ui.setColours(kLetterForeground, kLetterBackground);
            break;
    }
}

// The runs of `text`, whose start stands at `column`.
void writeRuns(Ui& ui, int row, int column, std::string_view text,
               const std::vector<ShadedRun>& runs, PackKind kind) {
    for (const ShadedRun& run : runs) {
        setShade(ui, run.shade, kBlack, kLightGrey);
        const auto offset = static_cast<std::size_t>(run.offset);
        // A run's offset is in bytes, so the text before it is measured to find its column: after
        // "é ", which is 3 bytes in UTF-8, a run starts 2 columns in.
        ui.writeAt(row, column + widthOf(text.substr(0, offset), kind),
                   text.substr(offset, static_cast<std::size_t>(run.length)), formOf(kind));
    }
}

void writePieces(Ui& ui, const std::vector<RowPiece>& pieces, int row, int column, int foreground,
                 int background, PackKind kind) {
    for (const RowPiece& piece : pieces) {
        setShade(ui, piece.shade, foreground, background);
        ui.writeAt(row + piece.row, column + piece.column, piece.text, formOf(kind));
    }
}

// The result is a view into the argument: it must not outlive it, and markAnswer subtracts the two
// data pointers to learn how many leading spaces were cut.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A reference and the one typed for it, each marked with the letters the other has not;
// wholly marked where they are not alike.
std::pair<std::vector<ShadedRun>, std::vector<ShadedRun>> referenceRuns(std::string_view stored,
                                                                        std::string_view typed,
                                                                        PackKind kind) {
    const LetterDifference letters = differingLetters(stored, typed, kind);
    // The offsets in the runs count from the start of the strings passed in, so a caller that
    // trims must hand the same trimmed text to writeRuns.
    if (!letters.alike())
        return {{{0, static_cast<int>(stored.size()), Shade::Missed}},
                {{0, static_cast<int>(typed.size()), Shade::Missed}}};
    return {shadedText(static_cast<int>(stored.size()), Shade::Missed, letters.first),
            shadedText(static_cast<int>(typed.size()), Shade::Missed, letters.second)};
}

void writeHint(Ui& ui, const char* hint) {
    const std::string text(hint);
    // The hint is padded to all 78 columns so that it wipes a longer one: 24 characters get 27
    // spaces on each side. It must not be longer than the row, as a negative count would become a
    // huge size.
    const int free = kDeskWidth - static_cast<int>(text.size());
    ui.setColours(kBrightWhite, kBlue);
    ui.writeAt(kHintRow, kDeskColumn,
               std::string(static_cast<std::size_t>(free / 2), ' ') + text +
                   std::string(static_cast<std::size_t>(free - free / 2), ' '));
}

// Shows the verse as blanks and uncovers a word per accepted key, then fills the same WordCheck a
// typed verse gets, so that the verdict and the marking can read either.
void readFirstLetters(Ui& ui, const VerseLines& shown, TypedAnswer& answer,
                      const FirstKeyCheck& firstKey) {
    const PackKind kind = answer.kind;
    FirstLetters letters(shown, kind);
    ui.setColours(kBlack, kLightGrey);
    for (int k = 0; k < kVerseLines; ++k)
        ui.writeAt(kFirstVerseRow + k, kVerseColumn,
                   letters.isNote(k) ? shown[k] : hiddenLine(shown[k], kind), formOf(kind));
    ui.flushKeyboard();
    for (bool first = true; !letters.finished();) {
        // Each first letter is a key of its own: a paste is refused.
        const std::string k = ui.waitKeyOrPaste();
        if (endsUnread(firstKey, first, k)) {
            // Leaves before the check is filled: a withdrawn answer carries no words and no marks.
            answer.withdrawn = true;
            return;
        }
        if (key::isPaste(k)) {
            refuse(ui);
            continue;
        }
        if (k == key::kEsc) {
            // Taken before giveUp() moves shown() to the end: with 5 of 12 words shown, the words
            // at index 5 to 11 are written as missed.
            const std::size_t from = letters.shown();
            letters.giveUp();
            for (std::size_t i = from; i < letters.words().size(); ++i)
                writeWord(ui, shown, letters.words()[i], true, kind);
            break;
        }
        const FirstLetters::Step step = letters.press(k);
        // Must come before the write below: a key ignored at the start leaves shown() at 0, and
        // shown() - 1 would wrap round.
        if (step == FirstLetters::Step::Ignored) continue;
        // press() has already moved on, so the word just answered is the one before shown().
        writeWord(ui, shown, letters.words()[letters.shown() - 1],
                  step == FirstLetters::Step::Wrong, kind);
        if (step == FirstLetters::Step::Wrong) refuse(ui);
    }
    WordCheck& check = answer.check;
    check.words = letters.words();
    // The loop above ends with all words shown, by keys or by giveUp(), so there is one mark per
    // word; markAnswer indexes both lists together.
    for (const bool right : letters.right())
        check.marks.push_back(right ? WordMark::Right : WordMark::Missed);
    answer.misses = letters.misses();
    check.rightCount = static_cast<int>(check.words.size()) - answer.misses;
    answer.correct = answer.misses == 0;
}

std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The counts of a typed verse, in the first of their forms that leaves a dot before the
// verdict in `room` columns: a card of 200 words and as many slips and extras still has one.
std::string typedCounts(const WordCheck& check, int room) {
    const int total = static_cast<int>(check.words.size());
    // Slips and extra words are named only when there are some, and this part is kept in all the
    // forms; only the words around the count of right ones are shortened.
    std::string after;
    if (check.slipCount > 0) after.append(", ").append(plural(check.slipCount, "slip", "slips"));
    if (check.extraCount > 0)
        after.append(", ").append(std::to_string(check.extraCount)).append(" extra");
    const std::string right = std::to_string(check.rightCount);
    const std::string forms[] = {
        " " + right + " of " + plural(total, "word", "words") + " right" + after,
        " " + right + " of " + std::to_string(total) + " right" + after,
        " " + right + "/" + std::to_string(total) + " right" + after,
    };
    // Beside "VERDICT: INCORRECT " the room is 34. For 190 of 200 right with 5 slips and 4 extra
    // the forms take 41, 35 and 32 columns, so the third is used.
    for (const std::string& form : forms)
        if (static_cast<int>(form.size()) < room) return form;
    // Returned without being measured; verdictPrompt copes with a text that is too long by adding
    // no dots and cutting the row.
    return " " + right + "/" + std::to_string(total) + after;
}

}  // namespace

PromptLines typedQuestionPrompt(AnswerMode mode, Direction direction) {
    const std::string blank(kPromptWidth, ' ');
    // Tested before the mode, in step with readTypedAnswer: a reference is typed whole even when
    // verses are asked by first letters.
    if (direction == Direction::VerseToReference)
        return {centred("TYPE THE REFERENCE FROM MEMORY, THEN"), blank,
                centred("PRESS ENTER TO CHECK YOUR ANSWER, OR F1 TO EXIT")};
    if (mode == AnswerMode::FirstLetters)
        return {centred("TYPE THE FIRST LETTER OF EACH WORD"), blank,
                centred("ESC SHOWS THE REST, OR F1 TO EXIT")};
    return {centred("TYPE THE VERSE FROM MEMORY, THEN"), blank,
            centred("PRESS ENTER TO CHECK YOUR ANSWER, OR F1 TO EXIT")};
}

// Takes one of three ways: a one-row field for a reference, single letters for a verse, or a field
// as large as the verse. Mode, direction and kind are set before any key is read, so even a
// withdrawn answer tells which way it was asked.
TypedAnswer readTypedAnswer(Ui& ui, AnswerMode mode, Direction direction,
                            const std::string& reference, const VerseLines& lines, PackKind kind,
                            const FirstKeyCheck& firstKey) {
    TypedAnswer answer;
    answer.mode = mode;
    answer.direction = direction;
    answer.kind = kind;
    if (direction == Direction::VerseToReference) {
        const auto typed =
            readField(ui, 1, kReferenceWidth, kReferenceRow, kReferenceColumn, kind, firstKey);
        answer.withdrawn = !typed;
        if (typed) answer.typed = *typed;
        // `typed` is tested first, so nothing is read from an empty optional, and a withdrawn
        // reference counts as not right.
        answer.referenceRight = typed && sameReference(reference, *typed, kind);
        answer.correct = answer.referenceRight;
        return answer;
    }
    const VerseLines shown = shownLines(lines, kind);
    if (mode == AnswerMode::FirstLetters) {
        readFirstLetters(ui, shown, answer, firstKey);
        return answer;
    }
    const auto typed =
        readField(ui, kVerseLines, kVerseWidth, kFirstVerseRow, kVerseColumn, kind, firstKey);
    if (!typed) {
        answer.withdrawn = true;
        return answer;
    }
    answer.typed = *typed;
    // The words are taken from the lines as shown, without the separator, so their offsets fit
    // only that form; markAnswer builds it again with shownLines before using them.
    answer.check = checkWords(wordsOfLines(shown, kind), answer.typed, kind);
    // Works from the finished check, so it has to follow checkWords.
    answer.shades = shadeAnswer(answer.check, shown, answer.typed, kind);
    answer.correct = answer.check.correct();
    return answer;
}

// Builds the three prompt rows that stand in for the grading choices, the first holding the
// result, dots and the verdict.
PromptLines verdictPrompt(const TypedAnswer& answer) {
    const std::string verdict =
        std::string("VERDICT: ") + (answer.correct ? "CORRECT" : "INCORRECT") + " ";
    // What the verdict leaves of the 53 columns: 36 beside CORRECT, 34 beside INCORRECT.
    const int room = kVerdictWidth - static_cast<int>(verdict.size());
    std::string said;
    if (answer.direction == Direction::VerseToReference) {
        said = answer.referenceRight ? " The reference is right" : " The reference is wrong";
    } else if (answer.mode == AnswerMode::FirstLetters) {
        said.append(" ")
            .append(plural(answer.misses, "miss", "misses"))
            .append(" in ")
            .append(plural(static_cast<int>(answer.check.words.size()), "word", "words"));
    } else {
        said = typedCounts(answer.check, room);
    }
    // " The reference is right" takes 23 of 36 columns, so 13 dots follow and the row comes to 53.
    const int dots = std::max(0, room - static_cast<int>(said.size()));
    std::string first = said + std::string(static_cast<std::size_t>(dots), '.') + verdict;
    // Changes nothing when the text fitted its room; a longer one is cut here, at the cost of the
    // end of the verdict, to keep the row's width.
    first.resize(kVerdictWidth, ' ');
    return {first, " ENTER takes the verdict  1 - CORRECT  2 - INCORRECT ",
            " 3 - INSTANT review of verse......(repeat the verse) "};
}

// Colours the mistakes on the card itself: the parts of the reference that differ, the words whose
// letter was wrong, or the shaded runs of a typed verse.
void markAnswer(Ui& ui, const TypedAnswer& answer, const std::string& reference,
                const VerseLines& lines) {
    if (answer.direction == Direction::VerseToReference) {
        if (answer.referenceRight) return;
        const std::string_view stored = trimmed(reference);
        // An all-blank reference gives a view that no longer points into `reference`, so it has to
        // be turned away before the pointers are subtracted below.
        if (stored.empty()) return;
        // Leading spaces take a column each in either kind of text.
        const int column = kReferenceColumn + static_cast<int>(stored.data() - reference.data());
        writeRuns(ui, kReferenceRow, column, stored,
                  referenceRuns(stored, trimmed(answer.typed), answer.kind).first, answer.kind);
        return;
    }
    const VerseLines shown = shownLines(lines, answer.kind);
    const std::vector<Word>& words = answer.check.words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        if (answer.mode == AnswerMode::FirstLetters) {
            // Words answered right are not written, so they stay as the card shows them.
            if (answer.check.marks[i] != WordMark::Right)
                writeWord(ui, shown, word, true, answer.kind);
            continue;
        }
        // The view goes on to the end of the line, since each run brings its own length; offsets
        // count from the word's start, which is why the word's column is passed along.
        writeRuns(ui, kFirstVerseRow + word.line, kVerseColumn + word.column,
                  std::string_view(shown[word.line]).substr(static_cast<std::size_t>(word.start)),
                  answer.shades.card[i], answer.kind);
    }
}

bool showsTyped(const TypedAnswer& answer) {
    // First letters leave no text to show, but a reference was typed whatever the mode, hence the
    // second test on the direction.
    return !answer.withdrawn &&
           (answer.mode == AnswerMode::Typed || answer.direction == Direction::VerseToReference);
}

bool showsInCard(const TypedAnswer& answer) {
    // A reference fits its desk row whole, so only a typed verse can be opened in the card, and
    // only when the check found something typed.
    return showsTyped(answer) && answer.direction == Direction::ReferenceToVerse &&
           !answer.check.typed.empty();
}

void showTypedRows(Ui& ui, const TypedAnswer& answer, const std::string& reference) {
    if (!showsTyped(answer)) return;
    ui.setColours(kBrightWhite, kBlue);
    ui.writeAt(kTypedRow, kTypedLabelColumn, kTypedLabel);
    if (answer.direction == Direction::VerseToReference) {
        // A reference is at most as wide as its field: it fits the row.
        const std::string_view typed = trimmed(answer.typed);
        ui.writeAt(kTypedRow, kTypedColumn, typed, formOf(answer.kind));
        // The reference was just written plain; the differing letters now go over it in their own
        // colours. This is the second half of the pair whose first half markAnswer puts on the
        // card.
        if (!answer.referenceRight && !typed.empty())
            writeRuns(ui, kTypedRow, kTypedColumn, typed,
                      referenceRuns(trimmed(reference), typed, answer.kind).second, answer.kind);
        return;
    }
    // The desk has 2 rows of 63 columns for the answer; showAnswerInCard lays out the same text
    // and shades again in the card's larger space.
    writePieces(
        ui,
        answerRows(answer.typed, answer.check, answer.shades, kTypedRows, kTypedWidth, answer.kind),
        kTypedRow, kTypedColumn, kBrightWhite, kBlue, answer.kind);
    showCardHint(ui, answer);
}

void showAnswerInCard(Ui& ui, const TypedAnswer& answer) {
    ui.setColours(kBlack, kLightGrey);
    // The whole verse area is blanked first, as the typed text may be shorter than the verse it
    // covers and the ends of the old lines would show through.
    for (int k = 0; k < kVerseLines; ++k)
        ui.writeAt(kFirstVerseRow + k, kVerseColumn, std::string(kCardAreaWidth, ' '));
    writePieces(ui,
                answerRows(answer.typed, answer.check, answer.shades, kVerseLines, kVerseWidth,
                           answer.kind),
                kFirstVerseRow, kVerseColumn, kBlack, kLightGrey, answer.kind);
    writeHint(ui, "Tab shows the card again");
}

void showCardHint(Ui& ui, const TypedAnswer& answer) {
    if (showsInCard(answer)) writeHint(ui, "Tab shows what you typed in the card");
}

// Blanks both typed rows and the hint row across the desk, label included, whatever was shown
// there. It takes no answer, so it can be called after one that showed nothing.
void clearTypedRows(Ui& ui) {
    ui.setColours(kBrightWhite, kBlue);
    const std::string blank(kDeskWidth, ' ');
    for (int row = kTypedRow; row < kTypedRow + kTypedRows; ++row)
        ui.writeAt(row, kDeskColumn, blank);
    ui.writeAt(kHintRow, kDeskColumn, blank);
}

}  // namespace vk
