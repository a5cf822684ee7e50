#include "editor/field_editor.h"

#include <string_view>

#include "packs/pack_record.h"
#include "platform/key_text.h"

namespace vk {

FieldAction fieldAction(const std::string& key, int typed, bool separatorAllowed) {
    if (key == key::kEnter) return FieldAction::End;
    if (key == key::kBackspace || key == key::kLeft)
        return typed > 0 ? FieldAction::Erase : FieldAction::Ignore;
    if (key.size() != 1 || static_cast<unsigned char>(key[0]) < 32) return FieldAction::Ignore;
    if (key[0] == kLineSeparator && !separatorAllowed) return FieldAction::Refuse;
    return FieldAction::Append;
}

bool warnsAt(int position) {
    return position == 60 || position > 65;
}

std::string editField(Ui& ui, int maxLength, bool separatorAllowed) {
    CellScreen& screen = ui.screen();
    ui.write(std::string(maxLength, '.'));
    ui.setCursor(screen.cursorRow(), screen.cursorColumn() - maxLength);
    std::string text;
    int position = 1;
    while (position <= maxLength) {
        std::string k = waitForKey(ui).keyText;
        if (warnsAt(position)) ui.beep();
        switch (fieldAction(k, static_cast<int>(text.size()), separatorAllowed)) {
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

bool askYesNo(Ui& ui) {
    CellScreen& screen = ui.screen();
    while (true) {
        ui.write(" (Y/N)?");
        const int row = screen.cursorRow();
        const int column = screen.cursorColumn();
        ui.write(std::string(std::max(0, 80 - column), ' '));
        const std::string k = waitForKey(ui).keyText;
        if (k.size() != 1 || std::string_view("YNyn").find(k[0]) == std::string_view::npos) {
            ui.setCursor(row, column - 7);
            continue;
        }
        ui.setCursor(row, column);
        ui.write(k);
        char answer = k[0];
        if (answer > 100) answer = static_cast<char>(answer - 32);
        return answer == 'Y';
    }
}

KeyPress waitForKey(Ui& ui) {
    KeyPress press;
    press.keyText = ui.waitKey();
    if (press.keyText.size() == 1 && press.keyText[0] >= '0' && press.keyText[0] <= '9')
        press.keyValue = press.keyText[0] - '0';
    return press;
}

}  // namespace vk
