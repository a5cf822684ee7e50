#pragma once
// Fixed-width dotted fields, the yes/no question and the one-key wait of the editor.
#include <string>
#include <string_view>

#include "screen/ui.h"
#include "text/unicode_text.h"

namespace vk {

enum class FieldAction { Append, Erase, Ignore, Refuse, End };

// What a key does in a field that already holds `typed` characters. A refused key is
// the line separator in a card line: it would break the record layout.
FieldAction fieldAction(const std::string& key, int typed, bool separatorAllowed);

// The warning beep positions: 60 and every position above 65.
bool warnsAt(int position);

// Reads a field of `maxLength` characters at the cursor; returns the text as typed.
std::string editField(Ui& ui, int maxLength, bool separatorAllowed);

// Reads a file name at the cursor in a dotted field of `columns` columns, as editField reads
// one of that many characters: any character the terminal sends is taken (a wide one counts
// two columns), so that a pack listed in its own script can be named; returns UTF-8.
std::string editNameField(Ui& ui, int columns);

// What a key does in a field of a Unicode pack that holds `text` (UTF-8 in NFC): a character
// is appended when the field can hold the text with it (in NFC), and refused when it cannot:
// one the format refuses ("\" among them), or one that does not fit, as a wide character in
// the last column. Backspace and Left erase the last character with its marks.
FieldAction unicodeFieldAction(const std::string& key, std::string_view text,
                               const unicode::FieldLimits& limits);

// Reads a field of a Unicode pack at the cursor: its columns dotted as a classic field's
// characters are, the beeps at the same columns, every character the format allows taken;
// returns the text in NFC, without fill.
std::string editUnicodeField(Ui& ui, const unicode::FieldLimits& limits);

// Prints " (Y/N)?" and reads Y, N, y or n; true for yes.
bool askYesNo(Ui& ui);

struct KeyPress {
    std::string keyText;
    int keyValue = 0;  // the digit's value for "0".."9", 0 for every other key
};
KeyPress waitForKey(Ui& ui);

}  // namespace vk
