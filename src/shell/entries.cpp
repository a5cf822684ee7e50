/*
 * Builds the table that ties entries to their functions and hands it to dispatch, which runs the
 * program from a first entry. The table is indexed by the value of Entry, so the order of the set
 * calls does not matter, but a new entry needs its own call here to be reachable.
 */
#include "drill/drill.h"
#include "editor/editor.h"
#include "print/printout.h"
#include "shell/shell.h"

namespace vk {

namespace {

EntryTable makeEntries() {
    EntryTable t{};
    auto set = [&t](Entry e, EntryFunction f) { t[static_cast<int>(e)] = f; };
    set(Entry::StartUp, startUp);
    set(Entry::Title, titleScreen);
    set(Entry::MainMenu, mainMenu);
    set(Entry::MainMenuRedraw, mainMenuRedraw);
    set(Entry::MainMenuWait, mainMenuWait);
    set(Entry::Instructions, instructionsScreen);
    set(Entry::StartDrill, startDrill);
    set(Entry::DrillSetUp, drillSetUp);
    set(Entry::StartRetest, startRetest);
    set(Entry::StartReview, startReview);
    set(Entry::ReviewSetUp, reviewSetUp);
    set(Entry::ReviewNextDirection, reviewNextDirection);
    set(Entry::ReviewNotice, reviewNotice);
    set(Entry::Printout, printRequest);
    set(Entry::RestartToMenu, restartToMenu);
    set(Entry::Editor, restartForEditor);
    set(Entry::EditMenu, editMenu);
    set(Entry::ShowPackFiles, showPackFiles);
    set(Entry::EnterCard, enterCard);
    set(Entry::ReviewPack, reviewPack);
    set(Entry::LeaveEditor, leaveEditor);
    set(Entry::ExitProgram, exitProgram);
    set(Entry::FatalError, fatalError);
    return t;
}

}  // namespace

const EntryTable& programEntries() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid and later calls share the same table.
    static const EntryTable entries = makeEntries();
    return entries;
}

void runFrom(App& app, Entry first) {
    dispatch(app, programEntries(), first);
}

void startProgram(App& app) {
    // Even the first steps run inside the dispatch loop: a hang-up during them still
    // leaves through the farewell.
    runFrom(app, Entry::StartUp);
}

}  // namespace vk
