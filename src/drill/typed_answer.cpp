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

// Verse lines are shown from their second character: the first is the separator. A
// Unicode card's lines are already of the width the screen has for them.
VerseLines shownLines(const VerseLines& lines, PackKind kind) {
    VerseLines shown;
    for (int k = 0; k < kVerseLines; ++k) {
        if (lines[k].empty()) continue;
        shown[k] = kind == PackKind::Unicode ? lines[k].substr(1) : lines[k].substr(1, kVerseWidth);
    }
    return shown;
}

TextForm formOf(PackKind kind) {
    return kind == PackKind::Unicode ? TextForm::Utf8 : TextForm::CodePage437;
}

std::string centred(const std::string& text) {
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
        const int used = unicode ? unicode::columnWidth(text) : static_cast<int>(text.size());
        text.append(static_cast<std::size_t>(std::max(0, field.width() - used)), '.');
        if (drawn[r] == text) continue;
        ui.writeAt(row + r, column, text, formOf(field.kind()));
        drawn[r] = std::move(text);
    }
}

// Whether the key is the first of the answer and the check takes it.
bool endsUnread(const FirstKeyCheck& firstKey, bool& first, const std::string& key) {
    return std::exchange(first, false) && firstKey && firstKey(key);
}

// Reads keys into a dotted field until Enter or Esc; returns what was typed, or nothing when
// the first key ended it.
std::optional<std::string> readField(Ui& ui, int rows, int width, int row, int column,
                                     PackKind kind, const FirstKeyCheck& firstKey) {
    AnswerField field(rows, width, kind);
    std::vector<std::string> drawn(rows);
    drawField(ui, field, row, column, drawn);
    ui.flushKeyboard();
    for (bool first = true;;) {
        const std::string key = ui.waitKeyOrPaste();
        if (endsUnread(firstKey, first, key)) return std::nullopt;
        switch (field.press(key)) {
            case AnswerKey::Typed:
            case AnswerKey::Erased:
                drawField(ui, field, row, column, drawn);
                break;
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
                return field.text();
        }
    }
}

void writeWord(Ui& ui, const VerseLines& shown, const Word& word, bool marked, PackKind kind) {
    if (marked)
        ui.setColours(kMarkForeground, kMarkBackground);
    else
        ui.setColours(kBlack, kLightGrey);
    ui.writeAt(kFirstVerseRow + word.line, kVerseColumn + word.column,
               std::string_view(shown[word.line]).substr(word.start, word.length), formOf(kind));
}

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
            answer.withdrawn = true;
            return;
        }
        if (key::isPaste(k)) {
            refuse(ui);
            continue;
        }
        if (k == key::kEsc) {
            const std::size_t from = letters.shown();
            letters.giveUp();
            for (std::size_t i = from; i < letters.words().size(); ++i)
                writeWord(ui, shown, letters.words()[i], true, kind);
            break;
        }
        const FirstLetters::Step step = letters.press(k);
        if (step == FirstLetters::Step::Ignored) continue;
        writeWord(ui, shown, letters.words()[letters.shown() - 1],
                  step == FirstLetters::Step::Wrong, kind);
        if (step == FirstLetters::Step::Wrong) refuse(ui);
    }
    answer.words = letters.words();
    answer.right = letters.right();
    answer.misses = letters.misses();
    answer.rightCount = static_cast<int>(answer.words.size()) - answer.misses;
    answer.correct = answer.misses == 0;
}

std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

PromptLines typedQuestionPrompt(AnswerMode mode, Direction direction) {
    const std::string blank(kPromptWidth, ' ');
    if (direction == Direction::VerseToReference)
        return {centred("TYPE THE REFERENCE FROM MEMORY, THEN"), blank,
                centred("PRESS ENTER TO CHECK YOUR ANSWER, OR F1 TO EXIT")};
    if (mode == AnswerMode::FirstLetters)
        return {centred("TYPE THE FIRST LETTER OF EACH WORD"), blank,
                centred("ESC SHOWS THE REST, OR F1 TO EXIT")};
    return {centred("TYPE THE VERSE FROM MEMORY, THEN"), blank,
            centred("PRESS ENTER TO CHECK YOUR ANSWER, OR F1 TO EXIT")};
}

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
    const WordCheck check = checkWords(wordsOfLines(shown, kind), *typed, kind);
    answer.words = check.words;
    answer.right = check.right;
    answer.rightCount = check.rightCount;
    answer.extraCount = check.extraCount;
    answer.correct = check.correct();
    return answer;
}

PromptLines verdictPrompt(const TypedAnswer& answer) {
    std::string said;
    if (answer.direction == Direction::VerseToReference) {
        said = answer.referenceRight ? " The reference is right" : " The reference is wrong";
    } else if (answer.mode == AnswerMode::FirstLetters) {
        said.append(" ")
            .append(plural(answer.misses, "miss", "misses"))
            .append(" in ")
            .append(plural(static_cast<int>(answer.words.size()), "word", "words"));
    } else {
        said.append(" ")
            .append(std::to_string(answer.rightCount))
            .append(" of ")
            .append(plural(static_cast<int>(answer.words.size()), "word", "words"))
            .append(" right");
        if (answer.extraCount > 0)
            said.append(", ").append(std::to_string(answer.extraCount)).append(" extra");
    }
    const std::string verdict =
        std::string("VERDICT: ") + (answer.correct ? "CORRECT" : "INCORRECT") + " ";
    const int dots = std::max(0, kVerdictWidth - static_cast<int>(said.size() + verdict.size()));
    std::string first = said + std::string(dots, '.') + verdict;
    first.resize(kVerdictWidth, ' ');
    return {first, " ENTER takes the verdict  1 - CORRECT  2 - INCORRECT ",
            " 3 - INSTANT review of verse......(repeat the verse) "};
}

void markMissed(Ui& ui, const TypedAnswer& answer, const std::string& reference,
                const VerseLines& lines) {
    ui.setColours(kMarkForeground, kMarkBackground);
    if (answer.direction == Direction::VerseToReference) {
        if (answer.referenceRight) return;
        const std::size_t first = reference.find_first_not_of(' ');
        if (first == std::string::npos) return;
        const std::size_t last = reference.find_last_not_of(' ');
        // Leading spaces take a column each in either kind of text.
        ui.writeAt(kReferenceRow, kReferenceColumn + static_cast<int>(first),
                   reference.substr(first, last - first + 1), formOf(answer.kind));
        return;
    }
    const VerseLines shown = shownLines(lines, answer.kind);
    for (std::size_t i = 0; i < answer.words.size(); ++i)
        if (!answer.right[i]) writeWord(ui, shown, answer.words[i], true, answer.kind);
}

}  // namespace vk
