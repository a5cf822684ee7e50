#pragma once
// The application shell: start-up, the restart paths, the main menu, the title and
// instructions screens and the exit. It is the top of the program: it names the entry
// of every screen of every subsystem.
#include "program/app.h"
#include "program/dispatch.h"

namespace vk {

// Runs the program from its title screen until it ends.
void startProgram(App& app);
// Runs the program from `first` until it ends.
void runFrom(App& app, Entry first);
// The function of every entry.
const EntryTable& programEntries();

// Entries of the shell's screens.
Entry titleScreen(App& app);
Entry instructionsScreen(App& app);
Entry mainMenu(App& app);
Entry mainMenuRedraw(App& app);
Entry mainMenuWait(App& app);
Entry reviewNotice(App& app);  // the main menu with the review's notice over it
Entry exitProgram(App& app);
Entry fatalError(App& app);

// The restart paths, as entries.
Entry startUp(App& app);           // the first steps of the program, then the title screen
Entry startDrill(App& app);        // a clean slate, the F1 exit armed, then pack selection
Entry startReview(App& app);       // the same slate, then today's review in place of a pack
Entry restartToMenu(App& app);     // a clean slate, then the main menu with its preamble
Entry restartForEditor(App& app);  // a clean slate with the F1 exit disarmed, then the edit menu
Entry leaveEditor(App& app);       // the screen and card arrays again, then the main menu

// Their steps.
void fullReset(App& app);
void initScreen(App& app);
void createCardArrays(App& app);
void menuPreamble(App& app);

}  // namespace vk
