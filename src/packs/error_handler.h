#pragma once
// Where the program goes on after a failed file or printer operation.
#include "platform/file_error.h"
#include "program/app.h"

namespace vk {

// The operation during which a failure arose, as far as the rules tell them apart.
enum class Operation {
    SelectionListing,  // the listing of the pack-selection screen
    EntryListing,      // the listing of the card-entry screen
    ReviewListing,     // the listing of the review screen
    PackFilesListing,  // the listing of the pack list screen
    OpenPackFile,      // opening packFile on the pack-selection screen
    DeleteEmptyPack,   // closing and deleting an empty pack file there
    OpenEditPack,      // opening the pack file of the editor
    Other,
};

enum class Resume {
    SelectionPrompt,   // pack selection: help box and name prompt
    EntryNamePrompt,   // card entry: the name prompt
    ReviewNamePrompt,  // review: the name prompt
    PackFilesEnd,      // pack list: after the listing
    MainMenuRedraw,
    SelectionStart,  // pack selection from the start
    EditMenu,
    DamagedPack,  // the damaged-pack message, then pack selection from the start
    Fatal,
};

// The rules of the global error handler, first match wins.
Resume globalRule(Operation operation, int kind);

// Applies the global handler to a failure: resumes inside the caller's screen by
// returning its resume point, or leaves for another entry (GoTo). The damaged-pack
// message is shown here and packFile closed before SelectionStart-like resumption.
Resume handleFailure(App& app, Operation operation, const FileError& failure);

}  // namespace vk
