#pragma once
// versekit's command line, read before anything touches the screen: what the run is asked
// to do, or what was wrong with the words given, in a sentence that says which.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "program/answer_mode.h"

namespace vk {

struct CommandLine {
    enum class Action { Run, Help, Version } action = Action::Run;
    bool review = false;
    std::optional<std::size_t> newCards;  // with review only
    AnswerMode answerMode = AnswerMode::Spoken;
};

// What a usage error says, without the program's name: "unknown option '--type' (did you
// mean --typed?)".
struct UsageProblem {
    std::string message;
};

// --help (or -h) and --version, anywhere, answer alone; every other word must be one of the
// options, each at most once.
std::variant<CommandLine, UsageProblem> parseCommandLine(std::span<const std::string> args);

}  // namespace vk
