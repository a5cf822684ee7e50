#include "packs/pack_selection.h"
#include "records/pack_record.h"
#include "shell/shell.h"

namespace vk {

void fullReset(App& app) {
    SessionState& s = app.s;
    s.packFile.reset();
    s.editPackFile.reset();
    s = SessionState{};
    app.printer.discardJob();
    app.ui.disarmExitKey();
}

void initScreen(App& app) {
    // The function-key label line, the text mode and the line width have no counterpart
    // on a terminal: row 25 is always an ordinary row.
    app.ui.clearScreen();
    app.ui.setCursor(1, 1);
    app.ui.showCursor(false);
}

void createCardArrays(App& app) {
    SessionState& s = app.s;
    s.sessionMode = SessionMode::Drill;
    s.cardRef.assign(kCardCapacity + 1, std::string());
    s.cardLine.assign(kCardCapacity + 1, {});
    s.refToVerseMark.assign(kCardCapacity + 1, CardStatus::NotAsked);
    s.verseToRefMark.assign(kCardCapacity + 1, CardStatus::NotAsked);
    s.cardArraysExist = true;
    s.handler = ErrorHandler::Global;
    app.ui.setColours(kYellow, kBlack, kBlack);
}

void menuPreamble(App& app) {
    app.s.printerCheckText = "    Please Check Your Printer is ONLINE    ";
    app.random.seed(static_cast<std::mt19937::result_type>(app.ui.clock().secondsOfMinute()));
    app.ui.clearScreen();
    app.s.packFile.reset();
    app.ui.armExitKey();
}

Entry startUp(App& app) {
    initScreen(app);
    createCardArrays(app);
    return Entry::Title;
}

Entry startDrill(App& app) {
    app.ui.clearScreen();
    fullReset(app);
    initScreen(app);
    createCardArrays(app);
    menuPreamble(app);
    packSelection(app);
    return Entry::DrillSetUp;
}

Entry startReview(App& app) {
    // The drill's clean slate, with the review's cards in place of a pack chosen.
    fullReset(app);
    initScreen(app);
    createCardArrays(app);
    menuPreamble(app);
    return Entry::ReviewSetUp;
}

Entry restartToMenu(App& app) {
    fullReset(app);
    initScreen(app);
    createCardArrays(app);
    return Entry::MainMenu;
}

Entry restartForEditor(App& app) {
    fullReset(app);
    app.s.handler = ErrorHandler::Global;
    return Entry::EditMenu;
}

Entry leaveEditor(App& app) {
    // Valid without a fullReset: every visit to the editor began with one.
    initScreen(app);
    createCardArrays(app);
    return Entry::MainMenu;
}

}  // namespace vk
