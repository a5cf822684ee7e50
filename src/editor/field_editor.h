#pragma once
// Fixed-width dotted fields, the yes/no question and the one-key wait of the editor.
#include <string>

#include "screen/ui.h"

namespace vk {

enum class FieldAction { Append, Erase, Ignore, Refuse, End };

// What a key does in a field that already holds `typed` characters. A refused key is
// the line separator in a card line: it would break the record layout.
FieldAction fieldAction(const std::string& key, int typed, bool separatorAllowed);

// The warning beep positions: 60 and every position above 65.
bool warnsAt(int position);

// Reads a field of `maxLength` characters at the cursor; returns the text as typed.
std::string editField(Ui& ui, int maxLength, bool separatorAllowed);

// Prints " (Y/N)?" and reads Y, N, y or n; true for yes.
bool askYesNo(Ui& ui);

struct KeyPress {
    std::string keyText;
    int keyValue = 0;  // the digit's value for "0".."9", 0 for every other key
};
KeyPress waitForKey(Ui& ui);

}  // namespace vk
