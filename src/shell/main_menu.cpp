/*
 * Draws the main menu, waits for a choice and shows the review's notice over the menu. Each
 * function returns the entry to run next: mainMenu leads to the redraw, the redraw to the wait,
 * and the wait to the chosen screen. reviewNotice draws the menu by a direct call and goes on to
 * app.s.afterNotice, which must be set along with app.s.notice.
 */
#include <algorithm>

#include "screen/panels.h"
#include "shell/shell.h"
#include "text/unicode_text.h"

namespace vk {

Entry mainMenu(App& app) {
    menuPreamble(app);
    return Entry::MainMenuRedraw;
}

Entry mainMenuRedraw(App& app) {
    Ui& ui = app.ui;
    drawDesk(app.ui, FrameStyle::Single);
    ui.drawBox({.top = 3,
                .left = 31,
                .height = 3,
                .width = 21,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::DoubleEdges,
                .shadow = ShadowStyle::LowerRight});
    ui.setCursor(4, 33);
    ui.setColours(kBlack, kLightGrey);
    ui.writeLine("M A I N   M E N U");
    ui.drawBox({.top = 9,
                .left = 16,
                .height = 13,
                .width = 50,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::DoubleEdges,
                .shadow = ShadowStyle::LowerRight});
    drawMenuLine(app.ui, 10, '1', " BEGIN VERSE KEEPER DRILL ");
    drawMenuLine(app.ui, 12, '2', " REVIEW MISSED VERSES/REFS ");
    drawMenuLine(app.ui, 14, '3', " PRINTOUT SELECTED MEMORY PAKs ");
    drawMenuLine(app.ui, 16, '4', " EDIT or CREATE MEMORY PAKs ");
    drawMenuLine(app.ui, 18, '5', " INSTRUCTIONS FOR PROGRAM ");
    drawMenuLine(app.ui, 20, '6', " EXIT VERSE KEEPER PROGRAM ");
    ui.setColours(kBrightWhite, kBlue);
    // Written without a line end, which on row 25 would scroll the menu up.
    ui.setCursor(25, 32);
    ui.write("Press Your Selection");
    return Entry::MainMenuWait;
}

Entry reviewNotice(App& app) {
    Ui& ui = app.ui;
    mainMenuRedraw(app);
    // A box like the end of a drill's, over the menu as the retest's message stands.
    const std::vector<std::string>& lines = app.s.notice;
    int longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, unicode::columnWidth(line));
    // The 4 is a border and a space on each side, so the box is at most 78 columns wide.
    const int width = std::min(longest, 74) + 4;
    const int height = static_cast<int>(lines.size()) + 2;
    // Row 11 as a rule; higher for a notice of many lines, its shadow kept on the screen.
    const int top = std::min(11, 24 - height);
    const int left = (80 - width) / 2 + 1;
    ui.drawBox({.top = top,
                .left = left,
                .height = height,
                .width = width,
                .attribute = attr(kBrightWhite, kRed),
                .frame = FrameStyle::Single,
                .shadow = ShadowStyle::LowerRight});
    ui.setColours(kBrightWhite, kRed);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The lines are made to fit: names are cut to 74 columns where they are made.
        const std::string& line = lines[i];
        const int shown = std::min(unicode::columnWidth(line), 74);
        // Centres by columns, not bytes: in a box 24 wide at column 29, a line of 10 columns
        // starts at 29 + 2 + 5 = 36.
        ui.writeAt(top + 1 + static_cast<int>(i), left + 2 + (width - 4 - shown) / 2, line,
                   TextForm::Utf8);
    }
    messagePause(app);
    ui.setColours(kBrightWhite, kBlue);
    return app.s.afterNotice;
}

Entry mainMenuWait(App& app) {
    Ui& ui = app.ui;
    while (true) {
        // Drops keys typed ahead, so only a key pressed from now on chooses.
        const std::string k = ui.waitKeyClick();
        ui.setColours(kYellow, kBlack);
        // The size test comes first, as k may be empty or a key of several bytes.
        if (k.size() != 1 || k[0] < '1' || k[0] > '6') {
            ui.tone(60, 3);  // the refusal tone; the wait goes on while it sounds
            continue;
        }
        switch (k[0]) {
            case '1':
                return Entry::StartDrill;
            case '2':
                app.s.sessionMode = SessionMode::Retest;
                return Entry::StartRetest;
            case '3':
                app.s.sessionMode = SessionMode::Print;
                return Entry::Printout;
            case '4':
                ui.clearScreen();
                return Entry::Editor;
            case '5':
                ui.clearScreen();
                return Entry::Instructions;
            // Only '6' gets here; a new digit needs its own case, or it would exit.
            default:
                return Entry::ExitProgram;
        }
    }
}

}  // namespace vk
