/*
 * Runs the program as a loop over entries: the function behind the current entry returns the next
 * one, until End. Exceptions are the second way to choose what follows: GoTo carries its own
 * entry, ExitRequested leads to ExitProgram, and a FileError is turned into an entry by
 * unexpectedFailure.
 */
#include "shell/app.h"

#include "drill/drill.h"
#include "editor/editor.h"
#include "packs/error_handler.h"
#include "platform/file_error.h"
#include "print/printout.h"

namespace vk {

namespace {

Entry run(App& app, Entry entry) {
    switch (entry) {
        case Entry::Title:
            return titleScreen(app);
        case Entry::MainMenu:
            return mainMenu(app);
        case Entry::MainMenuRedraw:
            return mainMenuRedraw(app);
        case Entry::MainMenuWait:
            return mainMenuWait(app);
        case Entry::Instructions:
            return instructionsScreen(app);
        case Entry::StartDrill:
            return startDrill(app);
        case Entry::StartRetest:
            return startRetest(app);
        case Entry::Printout:
            return printRequest(app);
        case Entry::Editor:
            return restartForEditor(app);
        case Entry::EditMenu:
            return editMenu(app);
        case Entry::ShowPackFiles:
            return showPackFiles(app);
        case Entry::EnterCard:
            return enterCard(app);
        case Entry::ReviewPack:
            return reviewPack(app);
        case Entry::ExitProgram:
            return exitProgram(app);
        case Entry::FatalError:
            return fatalError(app);
        case Entry::End:
            break;
    }
    return Entry::End;
}

}  // namespace

void runFrom(App& app, Entry first) {
    Entry entry = first;
    while (entry != Entry::End) {
        // The try stands inside the loop, so a throw abandons only the entry that was running and
        // the loop carries on with the one chosen in the handler. An ExitRequested thrown while
        // ExitProgram runs would therefore start that entry again.
        try {
            entry = run(app, entry);
        } catch (const GoTo& jump) {
            entry = jump.next;
        } catch (const ExitRequested&) {
            entry = Entry::ExitProgram;
        } catch (const FileError& failure) {
            // A failure that no screen routed itself: the handler's rules for "any
            // operation" decide.
            entry = unexpectedFailure(app, failure);
        }
    }
}

void startProgram(App& app) {
    initScreen(app);
    createCardArrays(app);
    runFrom(app, Entry::Title);
}

}  // namespace vk
