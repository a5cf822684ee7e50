/*
 * Reads the typed fields and single-key answers of the editor, drawing each field as a run of dots
 * that the text replaces. The three field readers share one pattern: a key or a paste comes in, is
 * judged, changes the text, and the cursor is left where the next character goes. A field ends at
 * Enter or, when no paste went into it, as soon as it is full. The text comes back without
 * padding, so a caller that needs a fixed width fills it out itself.
 */
#include "editor/field_editor.h"

#include <string_view>

#include "formats/key_text.h"
#include "records/pack_record.h"
#include "text/cp437.h"

namespace vk {

// Judges a key for a classic field without changing anything; `typed` is the number of characters
// so far. Enter and Backspace are tested first, since the later tests would take them for keys to
// ignore.
FieldAction fieldAction(const std::string& key, int typed, bool separatorAllowed) {
    if (key == key::kEnter) return FieldAction::End;
    if (key == key::kBackspace || key == key::kLeft)
        return typed > 0 ? FieldAction::Erase : FieldAction::Ignore;
    // A character the code page has no code for cannot be stored in a classic pack.
    if (key::isUnicodeText(key)) return FieldAction::Refuse;
    // The cast matters: codes from 128 up, the accented letters of the code page among them, would
    // be negative in a signed char and be ignored as control keys.
    if (key.size() != 1 || static_cast<unsigned char>(key[0]) < 32) return FieldAction::Ignore;
    if (key[0] == kLineSeparator && !separatorAllowed) return FieldAction::Refuse;
    return FieldAction::Append;
}

// Tells whether the bell sounds for a position counted from 1, the one the next character would
// take: at 60 once, then at 66 and beyond. A field of 60 columns or more is thus announced before
// it runs out.
bool warnsAt(int position) {
    return position == 60 || position > 65;
}

namespace {

// The bytes of a file name at most, as the system takes them.
constexpr std::size_t kLongestName = 255;

// Takes the characters of a paste one at a time, each as the key it is typed as, while `take`
// takes them; beeps once when it refuses one, and the rest goes with it.
template <typename Take>
void takePaste(Ui& ui, const std::string& paste, Take take) {
    // takePastedKey has to shorten `rest` by the key it returns, or the loop would not end.
    for (std::string_view rest = key::pastedText(paste); !rest.empty();) {
        if (!take(key::takePastedKey(rest))) {
            ui.beep();
            return;
        }
    }
}

}  // namespace

std::string editField(Ui& ui, int maxLength, bool separatorAllowed) {
    CellScreen& screen = ui.screen();
    ui.write(std::string(maxLength, '.'));
    // Counts back from the cursor, so the dots must fit on the row they began on.
    ui.setCursor(screen.cursorRow(), screen.cursorColumn() - maxLength);
    std::string text;
    int position = 1;
    // A field a paste went into ends with Enter: a paste never moves on to the next field,
    // even when it fills this one.
    bool pasted = false;
    while (position <= maxLength || pasted) {
        std::string k = ui.waitKeyOrPaste();
        if (warnsAt(position)) ui.beep();
        if (key::isPaste(k)) {
            pasted = true;
            takePaste(ui, k, [&](const std::string& c) {
                // Anything but Append stops the paste, Enter and Backspace included, so pasted
                // text can neither end the field nor erase from it.
                if (position > maxLength || fieldAction(c, static_cast<int>(text.size()),
                                                        separatorAllowed) != FieldAction::Append)
                    return false;
                text += c;
                ui.write(c);
                ++position;
                return true;
            });
            continue;
        }
        FieldAction action = fieldAction(k, static_cast<int>(text.size()), separatorAllowed);
        // Reached only after a paste has filled the field: the loop then goes on for Enter or
        // Backspace, and a further character must not be added.
        if (action == FieldAction::Append && position > maxLength) action = FieldAction::Refuse;
        switch (action) {
            case FieldAction::Append:
                text += k;
                ui.write(k);
                ++position;
                break;
            case FieldAction::Erase:
                ui.setCursor(screen.cursorRow(), screen.cursorColumn() - 1);
                ui.write(".");
                ui.setCursor(screen.cursorRow(), screen.cursorColumn() - 1);
                text.pop_back();
                --position;
                break;
            case FieldAction::End:
                // Blanks the dots left over: with a maxLength of 14 and five characters typed,
                // position is 6 and nine spaces are written.
                ui.write(std::string(maxLength - position + 1, ' '));
                return text;
            case FieldAction::Refuse:
                ui.beep();
                break;
            case FieldAction::Ignore:
                break;
        }
    }
    return text;
}

// Limits the name by screen columns, not by bytes or characters, as a wide character takes two.
std::string editNameField(Ui& ui, int columns) {
    CellScreen& screen = ui.screen();
    const int row = screen.cursorRow();
    const int start = screen.cursorColumn();
    ui.write(std::string(columns, '.'));
    ui.setCursor(row, start);
    std::string text;
    int used = 0;
    bool pasted = false;  // ends with Enter alone, as editField
    while (used < columns || pasted) {
        const std::string k = ui.waitKeyOrPaste();
        if (warnsAt(used + 1)) ui.beep();
        if (k == key::kEnter) {
            ui.write(std::string(columns - used, ' '));
            break;
        }
        if (key::isPaste(k)) {
            pasted = true;
            // `used` must go on telling what is drawn until the redraw below, so the paste keeps
            // its own count.
            int width = used;
            takePaste(ui, k, [&](const std::string& c) {
                const std::string character = key::typedCharacter(c);
                if (character.empty() || text.size() + character.size() > kLongestName ||
                    width + unicode::columnWidth(character) > columns)
                    return false;
                text += character;
                width = unicode::columnWidth(text);
                return true;
            });
        } else if (k == key::kBackspace || k == key::kLeft) {
            if (text.empty()) continue;
            text.erase(unicode::lastUnitOffset(text));
        } else {
            const std::string character = key::typedCharacter(k);
            if (character.empty()) continue;
            // With 14 columns and 13 used, a character two columns wide would need 15 and is
            // refused, while a narrow one fits.
            if (used + unicode::columnWidth(character) > columns) {
                ui.beep();  // a wide character in the last column
                continue;
            }
            text += character;
        }
        // Drawn again from its start: Backspace may take a wide character.
        const int width = unicode::columnWidth(text);
        ui.setCursor(row, start);
        ui.write(text, TextForm::Utf8);
        // Covers what a shorter text leaves behind: erasing a wide character takes `used` from 6
        // to 4, and two dots go over its columns.
        if (width < used) ui.write(std::string(used - width, '.'));
        used = width;
        ui.setCursor(row, start + used);
    }
    return text;
}

FieldAction unicodeFieldAction(const std::string& key, std::string_view text,
                               const unicode::FieldLimits& limits) {
    if (key == key::kEnter) return FieldAction::End;
    if (key == key::kBackspace || key == key::kLeft)
        return text.empty() ? FieldAction::Ignore : FieldAction::Erase;
    const std::string character = key::typedCharacter(key);
    if (character.empty()) return FieldAction::Ignore;
    // The limits are checked on the whole text after composition, as a combining mark may merge
    // with the letter before it and add no column.
    std::string longer(text);
    longer += character;
    return unicode::checkField(unicode::toNfc(longer), limits) ? FieldAction::Refuse
                                                               : FieldAction::Append;
}

std::string editUnicodeField(Ui& ui, const unicode::FieldLimits& limits) {
    CellScreen& screen = ui.screen();
    const int row = screen.cursorRow();
    const int start = screen.cursorColumn();
    std::string text;
    int columns = 0;
    // The whole field is drawn again after each key: a mark joins the character before it,
    // and Backspace may take a wide character.
    auto draw = [&] {
        ui.setCursor(row, start);
        ui.write(text, TextForm::Utf8);
        // The text must be within limits.columns here, or the count of dots would be negative.
        ui.write(std::string(limits.columns - columns, '.'));
        ui.setCursor(row, start + columns);
    };
    draw();
    bool pasted = false;  // ends with Enter alone, as editField
    while (columns < limits.columns || pasted) {
        const std::string k = ui.waitKeyOrPaste();
        if (warnsAt(columns + 1)) ui.beep();
        if (key::isPaste(k)) {
            pasted = true;
            takePaste(ui, k, [&](const std::string& c) {
                if (unicodeFieldAction(c, text, limits) != FieldAction::Append) return false;
                // Composed again as a whole, so that the text kept is the one unicodeFieldAction
                // has just checked.
                text = unicode::toNfc(text + key::typedCharacter(c));
                return true;
            });
            columns = unicode::columnWidth(text);
            draw();
            continue;
        }
        switch (unicodeFieldAction(k, text, limits)) {
            case FieldAction::Append:
                text = unicode::toNfc(text + key::typedCharacter(k));
                break;
            case FieldAction::Erase:
                text.erase(unicode::lastUnitOffset(text));
                break;
            case FieldAction::End:
                ui.write(std::string(limits.columns - columns, ' '));
                return text;
            case FieldAction::Refuse:
                ui.beep();
                // Leaves the switch and the redraw both, since the text has not changed.
                continue;
            case FieldAction::Ignore:
                continue;
        }
        columns = unicode::columnWidth(text);
        draw();
    }
    return text;
}

bool askYesNo(Ui& ui) {
    CellScreen& screen = ui.screen();
    while (true) {
        ui.write(" (Y/N)?");
        const int row = screen.cursorRow();
        const int column = screen.cursorColumn();
        // Clears the rest of the row up to column 79: from column 30 that is 50 spaces. Column 80
        // is left alone, which keeps the cursor on this row.
        ui.write(std::string(std::max(0, 80 - column), ' '));
        const std::string k = waitForKey(ui).keyText;
        if (k.size() != 1 || std::string_view("YNyn").find(k[0]) == std::string_view::npos) {
            // Goes back over the seven characters of the prompt, so that the question is written
            // again in the same place.
            ui.setCursor(row, column - 7);
            continue;
        }
        ui.setCursor(row, column);
        ui.write(k);
        char answer = k[0];
        // Makes a small letter a capital: "y" is 121 and becomes 89, "Y". The capitals, 78 and 89,
        // lie below 100 and stay.
        if (answer > 100) answer = static_cast<char>(answer - 32);
        return answer == 'Y';
    }
}

KeyPress waitForKey(Ui& ui) {
    KeyPress press;
    press.keyText = ui.waitKey();
    // Only a single digit sets keyValue; after any other key it keeps the default of KeyPress.
    if (press.keyText.size() == 1 && press.keyText[0] >= '0' && press.keyText[0] <= '9')
        press.keyValue = press.keyText[0] - '0';
    return press;
}

}  // namespace vk
