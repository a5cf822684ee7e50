#include "editor/editor.h"
#include "editor/field_editor.h"
#include "formats/key_text.h"
#include "packs/pack_selection.h"
#include "records/card_text.h"
#include "records/pack_record.h"

namespace vk {

namespace {

// Splits a record by position: every field at its fixed offset and width. For each
// record this system writes it is the same as splitting at the separators, and a stray
// backslash or a missing separator never shifts the lines.
void splitCardRecord(SessionState& s, const std::string& record) {
    CardTexts fields = cardTextsOf(s.editPackKind, record);
    s.cardLines[1] = fields.reference;
    for (int k = 0; k < 6; ++k) s.cardLines[k + 2] = fields.lines[k].substr(1);
}

// The record is kept as read: the lines the user does not retype go back as they are.
void readCard(App& app) {
    SessionState& s = app.s;
    s.editRecord = s.editPackFile->readRecord(s.currentCard);
    s.typedLines = {};
    splitCardRecord(s, s.editRecord);
}

void showCard(App& app) {
    Ui& ui = app.ui;
    SessionState& s = app.s;
    ui.setColours(kBrightWhite, kBlue);
    ui.setCursor(2, 30);
    ui.writeLine(" " + s.editPackName + " - VERSE" + numberText(s.currentCard), TextForm::Utf8);
    ui.setColours(kBlack, kLightGrey);
    ui.setCursor(5, 4);
    // The labels are ASCII, the same in both forms.
    ui.writeLine("1: Reference >> " + s.cardLines[1], editTextForm(s));
    for (int line = 2; line <= 7; ++line) {
        ui.setCursor(4 + line, 4);
        ui.writeLine(std::to_string(line) + " : " + s.cardLines[line], editTextForm(s));
    }
}

void drawReviewWindows(App& app) {
    Ui& ui = app.ui;
    ui.clearScreen();
    ui.drawBox(
        {.top = 3, .left = 1, .height = 23, .width = 80, .attribute = attr(kBrightWhite, kBlue)});
    ui.drawBox({.top = 4,
                .left = 3,
                .height = 9,
                .width = 76,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::Single,
                .shadow = ShadowStyle::LowerRight});
    ui.drawBox({.top = 15,
                .left = 8,
                .height = 5,
                .width = 66,
                .attribute = attr(kBlack, kCyan),
                .frame = FrameStyle::Single,
                .shadow = ShadowStyle::LowerRight});
    ui.setColours(kBlack, kCyan);
    ui.writeAt(16, 33, " EDIT COMMANDS ");
    ui.writeAt(17, 10, " <E>  - EDIT Current Verse");
    ui.writeAt(18, 10, "<Esc> - RETURN to Main Menu");
    ui.writeAt(17, 42, "<PgUp> - SEARCH to TOP of file");
    ui.writeAt(18, 42, "<PgDn> - SEARCH to END of file");
}

// Opens the named pack; an empty file (a name that did not exist) is deleted and the
// name is asked again.
void openNonEmptyPack(App& app) {
    Ui& ui = app.ui;
    SessionState& s = app.s;
    while (true) {
        showPackListingScreen(app, Operation::ReviewListing);
        ui.writeLine();
        ui.write("Name of Verse Keeper Packet to Search: ");
        try {
            openPackForEdit(app);
        } catch (const DanglingLink&) {
            continue;  // like a name with no file: asked again, nothing created
        }
        if (s.editPackFile->length() != 0) return;
        const bool deletable = s.editPackFile->isNamedBy(s.editPackName);
        s.editPackFile->close();
        s.editPackFile.reset();
        if (deletable) deleteFile(s.editPackName);
    }
}

}  // namespace

Entry reviewPack(App& app) {
    Ui& ui = app.ui;
    SessionState& s = app.s;
    openNonEmptyPack(app);
    s.currentCard = 1;
    ui.setColours(kBrightWhite, kBlue);
    drawReviewWindows(app);
    bool readAgain = true;
    while (true) {
        if (readAgain) readCard(app);
        showCard(app);
        ui.writeLine();
        readAgain = false;
        while (true) {
            ui.setColours(kBrightWhite, kBlue);
            std::string k = waitForKey(ui).keyText;
            if (k == key::kEsc) {
                s.editPackFile->close();
                s.editPackFile.reset();
                return Entry::EditMenu;
            }
            if (k.size() == 1 && (k[0] == 'E' || k[0] == 'e')) {
                refuseUnlessPackShaped(app);
                ui.writeLine();
                ui.setCursor(ui.screen().cursorRow(), 1);
                correctLine(app);
                if (const std::optional<std::string> refusal = writeCard(app)) {
                    tellRefusal(app, *refusal);
                    readAgain = true;  // the card as the pack still holds it
                }
                break;
            }
            if (k == key::kPgDn || k == key::kPgUp) {
                const bool down = k == key::kPgDn;
                if (down ? s.currentCard < s.editCardCount : s.currentCard > 1) {
                    s.currentCard += down ? 1 : -1;
                    readAgain = true;
                    break;
                }
                ui.beep();
            }
        }
    }
}

}  // namespace vk
