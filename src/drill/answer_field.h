#pragma once
// An answer typed into a dotted field of one or more rows, apart from any screen: what
// each key does, and where the text stands once it is wrapped at word boundaries.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/pack_kind.h"

namespace vk {

enum class AnswerKey {
    Typed,      // a character added, or the whole of a paste
    TypedPart,  // a paste's start added, its rest refused: the refusal tone once
    Erased,     // the last character taken away
    Ignored,    // nothing happens, silently
    Refused,    // the field is full, or the character cannot be stored: the refusal tone
    Check,      // Enter or Esc: the answer as it stands is checked
};

// The marks drawn over one character of a Unicode answer (code points of no columns after
// it) at most: as many as a cell of the terminal shows over its character (ncurses' cchar_t
// holds a character and four more). A further one is refused, so that an answer can never
// hold more than its screen shows, and each key costs no more than the field can hold.
inline constexpr int kMarksPerCharacter = 4;

// The rows of `text` in a field `width` columns wide: a word that does not fit on its row
// moves to the next, a word longer than a row is cut at the row's end, and a space typed
// at the end of a row only ends the row. Nothing when it needs more than `rows`. A classic
// text is code page 437, a character a column; a Unicode one is UTF-8, measured in terminal
// columns, so that a wide character that does not fit a row's last column starts the next.
std::optional<std::vector<std::string>> wrapAnswer(std::string_view text, int rows, int width,
                                                   PackKind kind = PackKind::Classic);

class AnswerField {
  public:
    AnswerField(int rows, int width, PackKind kind = PackKind::Classic);

    // Characters are taken as in the editor's fields of the pack's kind (code page 437, 32
    // and above; in a Unicode pack any character its fields take, in NFC, with at most
    // kMarksPerCharacter marks), and the line separator of the pack record is refused there
    // too. A paste (key::isPaste) is typed a character at a time as far as the field takes
    // it; the rest of it is refused.
    AnswerKey press(const std::string& key);

    const std::string& text() const { return text_; }
    // The text as laid out, one entry per row in use (at least one).
    const std::vector<std::string>& rows() const { return laidOut_; }
    int rowCount() const { return rows_; }
    int width() const { return width_; }
    PackKind kind() const { return kind_; }

  private:
    AnswerKey typeCharacter(const std::string& key);

    int rows_;
    int width_;
    PackKind kind_;
    std::string text_;
    std::vector<std::string> laidOut_;
};

}  // namespace vk
