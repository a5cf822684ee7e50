/*
 * Decides where the program continues after a file or printer operation has failed. globalRule is
 * a pure lookup from operation and error kind to a resume point, and handleFailure acts on it.
 * Some outcomes leave the current screen by throwing GoTo, while the others return so that the
 * caller continues, which means code after a call must expect both.
 */
#include "packs/error_handler.h"

namespace vk {

Resume globalRule(Operation operation, int kind) {
    using namespace errorKind;
    const bool notFound = kind == kFileNotFound;
    const bool badName = kind == kBadFileNameOrNumber || kind == kBadFileName;
    switch (operation) {
        case Operation::SelectionListing:
            if (notFound) return Resume::SelectionPrompt;
            break;
        case Operation::EntryListing:
            if (notFound) return Resume::EntryNamePrompt;
            break;
        case Operation::ReviewListing:
            if (notFound) return Resume::ReviewNamePrompt;
            break;
        case Operation::PackFilesListing:
            if (notFound) return Resume::PackFilesEnd;
            break;
        case Operation::OpenPackFile:
            if (badName) return Resume::MainMenuRedraw;
            break;
        // Narrower than the badName test of the cases around it: of the two name errors only
        // kBadFileName restarts the selection, and the other falls through to Fatal.
        case Operation::DeleteEmptyPack:
            if (notFound || kind == kBadFileName) return Resume::SelectionStart;
            break;
        case Operation::OpenEditPack:
            if (badName) return Resume::EditMenu;
            break;
        case Operation::Other:
            break;
    }
    // Reached by each operation whose own case did not match. packSelection raises
    // kFileAlreadyOpen itself when a pack is still open, and so arrives here.
    if (kind == kFileAlreadyOpen || kind == kInputPastEnd) return Resume::DamagedPack;
    return Resume::Fatal;
}

Resume handleFailure(App& app, Operation operation, const FileError& failure) {
    // The rules apply only while the global handler is in force; under any other handler every
    // failure is fatal.
    const Resume resume = app.s.handler == ErrorHandler::Global
                              ? globalRule(operation, failure.kind())
                              : Resume::Fatal;
    switch (resume) {
        case Resume::MainMenuRedraw:
            throw GoTo{Entry::MainMenuRedraw};
        case Resume::EditMenu:
            throw GoTo{Entry::EditMenu};
        case Resume::Fatal:
            // GoTo carries only the entry, so the error kind is left in the app before the throw.
            app.fatalKind = failure.kind();
            throw GoTo{Entry::FatalError};
        case Resume::DamagedPack: {
            Ui& ui = app.ui;
            ui.setColours(kLightGrey, kRed);
            ui.setCursor(12, 10);
            ui.writeLine(" Your Selected Dirivide has Been Damaged - Recopy from Master Disk ");
            messagePause(app);
            ui.setColours(kYellow, kBlack);
            // Without this, packSelection would find the file still open on its next pass, raise
            // kFileAlreadyOpen again and repeat the message without end.
            app.s.packFile.reset();
            return resume;
        }
        default:
            return resume;
    }
}

}  // namespace vk
