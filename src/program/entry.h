#pragma once
// The named entries of the program's screens. Every screen ends by naming the entry that
// follows; the dispatch loop runs them one after the other, so chains of screens never
// grow the stack.

namespace vk {

enum class Entry {
    StartUp,  // the screen and card arrays set up, then the title
    Title,
    MainMenu,
    MainMenuRedraw,
    MainMenuWait,
    Instructions,
    StartDrill,  // the drill's restart path and pack selection
    DrillSetUp,  // the drill's marks and counts, then the direction screen
    StartRetest,
    StartReview,          // the drill's restart path, then today's review (versekit --review)
    ReviewSetUp,          // the review's cards loaded as the session's pack, then its drill
    ReviewNextDirection,  // the review's drill of verse to reference, after the other one
    ReviewNotice,         // the main menu with why there is no review, then its wait
    Printout,
    RestartToMenu,  // a clean slate after a printout, then the main menu
    Editor,         // the editor's restart path, then the edit menu
    EditMenu,
    ShowPackFiles,
    EnterCard,
    ReviewPack,
    LeaveEditor,  // the screen and card arrays set up again, then the main menu
    ExitProgram,
    FatalError,
    End,
};

inline constexpr int kEntryCount = static_cast<int>(Entry::End) + 1;

// Leaves whatever runs, from any depth, for the named entry.
struct GoTo {
    Entry next;
};

}  // namespace vk
