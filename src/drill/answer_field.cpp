#include "drill/answer_field.h"

#include <limits>

#include "formats/key_text.h"
#include "records/pack_record.h"
#include "text/terminal_width.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk {

namespace {

// A piece of the text as the rows hold it: a character of the code page, or a Unicode
// character with its marks.
struct Piece {
    std::string_view text;
    int width;
};

std::vector<Piece> piecesOf(std::string_view text, PackKind kind) {
    std::vector<Piece> pieces;
    if (kind == PackKind::Classic) {
        for (std::size_t i = 0; i < text.size(); ++i) pieces.push_back({text.substr(i, 1), 1});
        return pieces;
    }
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(text))
        pieces.push_back({text.substr(unit.offset, unit.length), unit.width});
    return pieces;
}

int widthOf(std::string_view text, PackKind kind) {
    return kind == PackKind::Classic ? static_cast<int>(text.size()) : unicode::columnWidth(text);
}

// What an answer to a Unicode card cannot hold: what its fields refuse, whatever the length.
constexpr unicode::FieldLimits kAnyLength{"answer", std::numeric_limits<int>::max(),
                                          std::numeric_limits<std::size_t>::max()};

// The marks at the end of a text: the code points of no columns after its last character.
int trailingMarks(std::string_view text) {
    int marks = 0;
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        if (unicode::terminalWidth(utf8::decodeNext(text.substr(start, end - start)).codePoint) !=
            0)
            break;
        ++marks;
        end = start;
    }
    return marks;
}

}  // namespace

std::optional<std::vector<std::string>> wrapAnswer(std::string_view text, int rows, int width,
                                                   PackKind kind) {
    std::vector<std::string> out(1);
    int used = 0;  // columns of the last row
    for (const Piece& piece : piecesOf(text, kind)) {
        std::string& row = out.back();
        if (used + piece.width <= width) {
            row += piece.text;
            used += piece.width;
            continue;
        }
        if (static_cast<int>(out.size()) == rows) return std::nullopt;
        if (piece.text == " ") {
            out.emplace_back();
            used = 0;
            continue;
        }
        // The word at the end of the full row goes down with the new character, unless the
        // two would not fit a row together (a word filling the row, or nearly, before a wide
        // character): then the word is cut there.
        std::string moved;
        const std::size_t space = row.find_last_of(' ');
        if (space != std::string::npos &&
            widthOf(std::string_view(row).substr(space + 1), kind) + piece.width <= width) {
            moved = row.substr(space + 1);
            row.erase(space + 1);
        }
        moved += piece.text;
        used = widthOf(moved, kind);
        out.push_back(std::move(moved));
    }
    return out;
}

AnswerField::AnswerField(int rows, int width, PackKind kind)
    : rows_(rows), width_(width), kind_(kind), laidOut_(1) {}

AnswerKey AnswerField::press(const std::string& key) {
    const bool unicode = kind_ == PackKind::Unicode;
    if (key == key::kEnter || key == key::kEsc) return AnswerKey::Check;
    if (key == key::kBackspace || key == key::kLeft) {
        if (text_.empty()) return AnswerKey::Ignored;
        // A Unicode character goes with its marks.
        text_.erase(unicode ? unicode::lastUnitOffset(text_) : text_.size() - 1);
        laidOut_ = *wrapAnswer(text_, rows_, width_, kind_);
        return AnswerKey::Erased;
    }
    if (!key::isPaste(key)) return typeCharacter(key);
    // Each character is taken as if typed, up to the first the field refuses, and every one
    // after it goes with that one: what fits, in order. A paste of any length costs what the
    // characters the field takes cost.
    bool typed = false;
    for (std::string_view rest = key::pastedText(key); !rest.empty();) {
        switch (typeCharacter(key::takePastedKey(rest))) {
            case AnswerKey::Typed:
                typed = true;
                break;
            case AnswerKey::Ignored:
                break;
            default:
                return typed ? AnswerKey::TypedPart : AnswerKey::Refused;
        }
    }
    return typed ? AnswerKey::Typed : AnswerKey::Ignored;
}

AnswerKey AnswerField::typeCharacter(const std::string& key) {
    const bool unicode = kind_ == PackKind::Unicode;
    const bool classicCharacter = key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32;
    const std::string character = unicode            ? key::typedCharacter(key)
                                  : classicCharacter ? key
                                                     : std::string();
    // A character the code page has no code for is no character of a classic card.
    if (!unicode && key::isUnicodeText(key)) return AnswerKey::Refused;
    if (character.empty()) return AnswerKey::Ignored;
    std::string longer = unicode ? unicode::toNfc(text_ + character) : text_ + character;
    const bool storable = unicode ? trailingMarks(longer) <= kMarksPerCharacter &&
                                        !unicode::checkField(longer, kAnyLength)
                                  : character[0] != kLineSeparator;
    if (!storable) return AnswerKey::Refused;
    auto wrapped = wrapAnswer(longer, rows_, width_, kind_);
    if (!wrapped) return AnswerKey::Refused;
    text_ = std::move(longer);
    laidOut_ = std::move(*wrapped);
    return AnswerKey::Typed;
}

}  // namespace vk
