#include "print/printout.h"

#include "packs/pack_selection.h"
#include "platform/file_error.h"
#include "screen/panels.h"
#include "text/cp437.h"

namespace vk {

namespace {

void printerCheckHandler(App& app) {
    Ui& ui = app.ui;
    ui.setColours(kBrightWhite, kRed);
    ui.setCursor(23, 20);
    ui.writeLine(app.s.printerCheckText);
    messagePause(app);
    ui.setColours(kLightGrey, kBlack);
    app.s.handler = ErrorHandler::Global;
}

// Every line is a step at which the F1 exit is served. A Unicode pack's printout is UTF-8
// throughout; its widths are columns, as its texts are filled to them.
void sendLine(App& app, const std::string& text) {
    app.ui.checkpoint();
    if (app.s.packKind == PackKind::Unicode)
        app.printer.sendLine(text, PrintText::Utf8);
    else
        app.printer.sendLine(text);
}

void sendCard(App& app, int card) {
    sendLine(app, app.s.cardRef[card]);
    sendLine(app, "");
    for (const std::string& line : app.s.cardLine[card]) sendLine(app, line.substr(1));
    sendLine(app, "");
    sendLine(app, "");
}

// The pack's name is UTF-8, as its file is named. A classic job stays in the code page where
// the name has its characters there, so its bytes are as they always were.
void sendHeading(App& app) {
    const std::string heading = std::string(20, ' ') + " VERSE KEEPER - " + app.s.packName;
    app.ui.checkpoint();
    const std::optional<std::string> classic = cp437::fromUtf8Exactly(heading);
    if (app.s.packKind == PackKind::Classic && classic)
        app.printer.sendLine(*classic);
    else
        app.printer.sendLine(heading, PrintText::Utf8);
}

void showPrintingBox(App& app) {
    Ui& ui = app.ui;
    drawStatusPanel(ui);
    ui.setCursor(13, 24);
    ui.writeLine("PRINTING " + app.s.packName + " - PLEASE STANDBY", TextForm::Utf8);
    ui.present();  // the printout waits on the printer, not on a key: show the box now
}

Entry printPack(App& app) {
    SessionState& s = app.s;
    while (true) {
        ++s.printCounter;
        if (s.printCounter == s.cardCount + 1) {
            app.printer.finishJob();
            return Entry::RestartToMenu;
        }
        if (s.printCounter == 1) {
            sendHeading(app);
            showPrintingBox(app);
            sendLine(app, "");
            sendLine(app, "");
        }
        sendCard(app, s.printCounter);
    }
}

}  // namespace

bool printerCheck(App& app) {
    app.s.handler = ErrorHandler::PrinterCheck;
    app.printer.discardJob();  // a check that was not followed by a printout prints nothing
    try {
        app.printer.sendLine("");
    } catch (const FileError&) {
        printerCheckHandler(app);
        return false;
    }
    app.s.handler = ErrorHandler::Global;
    return true;
}

Entry printRequest(App& app) {
    if (!printerCheck(app)) return Entry::MainMenuWait;
    // A drill or retest just before leaves its pack file open; it is closed here so
    // that a healthy pack is never reported damaged.
    app.s.packFile.reset();
    packSelection(app);
    return printPack(app);
}

}  // namespace vk
