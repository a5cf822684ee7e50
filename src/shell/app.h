#pragma once
// The program as a set of named entries run by one dispatch loop: every screen ends by
// naming the entry that follows, so chains of screens never grow the stack.
#include <random>

#include "platform/printer.h"
#include "screen/attribute.h"
#include "screen/ui.h"
#include "shell/session_state.h"

namespace vk {

enum class Entry {
    Title,
    MainMenu,
    MainMenuRedraw,
    MainMenuWait,
    Instructions,
    StartDrill,
    StartRetest,
    Printout,
    Editor,
    EditMenu,
    ShowPackFiles,
    EnterCard,
    ReviewPack,
    ExitProgram,
    FatalError,
    End,
};

// Leaves whatever runs, from any depth, for the named entry.
struct GoTo {
    Entry next;
};

struct App {
    App(Ui& screenUi, Printer& linePrinter) : ui(screenUi), printer(linePrinter) {}
    Ui& ui;
    Printer& printer;
    SessionState s;
    std::mt19937 random;
    int fatalKind = 0;
    bool keepLastFrame = false;

    // A uniform random number in [0, 1).
    double nextRandom() { return std::generate_canonical<double, 53>(random); }
};

// Runs the program from its title screen until it ends.
void startProgram(App& app);

// Runs the dispatch loop from `first`; returns when the program has ended.
void runFrom(App& app, Entry first);

// Entries and steps of the shell.
Entry titleScreen(App& app);
Entry instructionsScreen(App& app);
Entry mainMenu(App& app);
Entry mainMenuRedraw(App& app);
Entry mainMenuWait(App& app);
Entry exitProgram(App& app);
Entry fatalError(App& app);

void fullReset(App& app);
void initScreen(App& app);
void createCardArrays(App& app);
void menuPreamble(App& app);
void messagePause(App& app);
void restartForDrill(App& app);

// The desk: a full-screen blue box with the given frame.
void drawDesk(App& app, int frame);
// A menu line: number tab in 15 on 4, the label in 15 on 0, from column 24.
void drawMenuLine(App& app, int row, char digit, const char* label);

}  // namespace vk
