#pragma once
// versekit's command line, read before anything touches the screen: what the run is asked
// to do, or what was wrong with the words given, in a sentence that says which.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "program/answer_mode.h"
#include "review/schedule.h"

namespace vk {

struct CommandLine {
    enum class Action { Run, Help, Version } action = Action::Run;
    bool review = false;
    // With review only: the cards new a day, the packs (names and shell patterns, as the
    // folder's packs are matched against them), the directions asked.
    std::optional<std::size_t> newCards;
    std::vector<std::string> packs;
    review::Directions directions = review::Directions::Both;
    review::ScheduleKind schedule = review::ScheduleKind::Fsrs;
    double retention = review::fsrs::kDefaultRetention;
    AnswerMode answerMode = AnswerMode::Spoken;
};

// What a usage error says, without the program's name: "unknown option '--type' (did you
// mean --typed?)".
struct UsageProblem {
    std::string message;
};

// --help (or -h) and --version, anywhere, answer alone; every other word must be one of the
// options, each at most once, or with --review a pack's name or pattern ("--" ends the
// options: every word after it is one).
std::variant<CommandLine, UsageProblem> parseCommandLine(std::span<const std::string> args);

}  // namespace vk
