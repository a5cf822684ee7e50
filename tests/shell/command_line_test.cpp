// versekit's command line: what each set of words asks for, or the sentence that says
// what was wrong with it.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace vk {
namespace {

TEST(CommandLine, TheOptionsTaken) {
    struct Case {
        std::vector<std::string> args;
        CommandLine::Action action;
        bool review;
        // Empty and 0 are different answers: without --new the field stays empty, while --new=0
        // must come back as 0.
        std::optional<std::size_t> newCards;
        AnswerMode mode;
    };
    using A = CommandLine::Action;
    // A number for --new may follow as its own word or after an equals sign. The row with --typed
    // before --help still expects Spoken, so a help request carries none of the options read
    // before it, and the unknown word beside it raises no problem.
    const Case cases[] = {
        {{}, A::Run, false, {}, AnswerMode::Spoken},
        {{"--review", "--new", "5", "--typed"}, A::Run, true, 5, AnswerMode::Typed},
        {{"--first-letters", "--new=0", "--review"}, A::Run, true, 0, AnswerMode::FirstLetters},
        {{"-h"}, A::Help, false, {}, AnswerMode::Spoken},
        {{"--typed", "--bogus", "--help"}, A::Help, false, {}, AnswerMode::Spoken},  // help wins
        {{"--version"}, A::Version, false, {}, AnswerMode::Spoken},
    };
    for (const Case& c : cases) {
        const auto parsed = parseCommandLine(c.args);
        // ASSERT, because std::get below throws std::bad_variant_access when the parser answered
        // with a UsageProblem.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << c.args.size();
        const CommandLine& line = std::get<CommandLine>(parsed);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.review, c.review);
        EXPECT_EQ(line.newCards, c.newCards);
        EXPECT_EQ(line.answerMode, c.mode);
    }
}

TEST(CommandLine, EachMistakeIsNamed) {
    // A suggestion is expected for a near miss, one letter short as in --type or one too many as
    // in --reviews, and none for --bogus. The -1 after --new counts as its value and is quoted
    // back, not treated as another option.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--type"}, "unknown option '--type' (did you mean --typed?)"},
        {{"--reviews"}, "unknown option '--reviews' (did you mean --review?)"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"MEMORY.PKU"},
         "'MEMORY.PKU': versekit takes no file names; start it in the folder of your packs and "
         "choose one on its screen"},
        {{"--new", "5"}, "--new goes with --review (as in --review --new 5)"},
        {{"--review", "--new"}, "--new needs a number of cards (as in --new 10)"},
        {{"--review", "--new", "-1"}, "--new takes a whole number from 0, not '-1'"},
        {{"--review", "--new=5", "--new=6"}, "--new is given twice"},
        {{"--review", "--review"}, "--review is given twice"},
        {{"--typed", "--first-letters"},
         "answer by --typed or by --first-letters, one of them once"},
        {{"--typed", "--typed"}, "answer by --typed or by --first-letters, one of them once"},
    };
    for (const auto& [args, message] : cases) {
        const auto parsed = parseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<UsageProblem>(parsed)) << message;
        EXPECT_EQ(std::get<UsageProblem>(parsed).message, message);
    }
}

}  // namespace
}  // namespace vk
