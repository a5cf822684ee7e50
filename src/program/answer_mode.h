#pragma once
// How the cards of a run are answered; chosen on the command line, it holds for every
// drill, retest and review of the run.

namespace vk {

enum class AnswerMode {
    Spoken,        // said aloud and graded by the user
    Typed,         // typed whole and checked word by word
    FirstLetters,  // the first letter of each word typed
};

}  // namespace vk
