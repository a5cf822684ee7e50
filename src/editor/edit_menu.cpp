/*
 * Draws the edit menu and turns one digit into the Entry that names what comes next, leaving the
 * card entry or review itself to whoever receives that value. The listing of pack files holds its
 * own screen until Esc and then returns the menu's Entry, so the two screens follow each other by
 * return values, not by calls.
 */
#include "editor/editor.h"
#include "formats/key_text.h"
#include "packs/pack_selection.h"
#include "screen/panels.h"

namespace vk {

Entry editMenu(App& app) {
    Ui& ui = app.ui;
    while (true) {
        drawDesk(app.ui, FrameStyle::Single);
        ui.drawBox({.top = 3,
                    .left = 32,
                    .height = 3,
                    .width = 20,
                    .attribute = attr(kBlack, kLightGrey),
                    .frame = FrameStyle::DoubleEdges,
                    .shadow = ShadowStyle::LowerRight});
        // Row 4 is the middle of the three-row box at row 3, and column 33 the first inside its
        // frame. The positions are absolute: a box that moves must take its text along.
        ui.setCursor(4, 33);
        ui.setColours(kBlack, kLightGrey);
        ui.writeLine("E D I T   M E N U");
        ui.drawBox({.top = 9,
                    .left = 16,
                    .height = 9,
                    .width = 50,
                    .attribute = attr(kBlack, kLightGrey),
                    .frame = FrameStyle::DoubleEdges,
                    .shadow = ShadowStyle::LowerRight});
        drawMenuLine(app.ui, 10, '1', " Show Memory Packs (PAKs) On Disk ");
        drawMenuLine(app.ui, 12, '2', " ADD TO or CREATE NEW Bible PAKs ");
        drawMenuLine(app.ui, 14, '3', " REVIEW and EDIT Exisiting PAKs ");
        drawMenuLine(app.ui, 16, '4', " RETURN To The MAIN Program ");
        ui.setColours(kBrightWhite, kBlue);
        ui.writeAt(25, 32, "Press Your Selection");
        ui.setColours(kLightGrey, kBlack);
        std::string k;
        do {
            k = ui.waitKey();
        } while (k.empty() || k[0] < '1' || k[0] > '6');
        switch (k[0]) {
            case '1':
                return Entry::ShowPackFiles;
            case '2':
                return Entry::EnterCard;
            case '3':
                return Entry::ReviewPack;
            case '4':
                return Entry::LeaveEditor;
            default:
                ui.waitKey();  // "5" and "6" hold the menu for one more key
                break;
        }
    }
}

Entry showPackFiles(App& app) {
    Ui& ui = app.ui;
    showPackListingScreen(app, Operation::PackFilesListing);
    ui.writeLine();
    ui.writeLine("<ESC> for MENU");
    // Other keys are dropped without a beep.
    while (ui.waitKey() != key::kEsc) {
    }
    return Entry::EditMenu;
}

}  // namespace vk
