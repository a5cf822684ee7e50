#include "platform/file_error.h"
#include "screen/panels.h"
#include "shell/shell.h"

namespace vk {

Entry exitProgram(App& app) {
    Ui& ui = app.ui;
    ui.stopInterrupts();
    app.s.packFile.reset();
    app.s.editPackFile.reset();
    app.printer.discardJob();
    ui.setColours(kYellow, kBlack);
    ui.clearScreen();
    ui.writeAt(9, 22, "May the Lord of peace Himself give ");
    ui.writeAt(10, 22, "you peace at all times and in every ");
    ui.setCursor(11, 22);
    ui.writeLine("way.  The Lord be with You.");
    ui.setColours(kLightGrey, kBlack);
    ui.present();
    app.keepLastFrame = true;
    return Entry::End;
}

Entry fatalError(App& app) {
    Ui& ui = app.ui;
    // The report must stay readable: from here on no key leaves for the farewell.
    ui.disarmExitKey();
    app.exitStatus = 1;  // the program did not end as the user chose
    ui.stopInterrupts();
    ui.writeLine();
    ui.write(errorDescription(app.fatalKind));
    ui.writeLine();
    ui.write("Hit any key to return to system");
    ui.flushKeyboard();
    ui.waitKey();
    ui.writeLine();
    app.s.packFile.reset();
    app.s.editPackFile.reset();
    ui.present();
    app.keepLastFrame = true;
    return Entry::End;
}

}  // namespace vk
