/*
 * Turns the argument words into a CommandLine, or into a UsageProblem at the first word that does
 * not fit. One pass looks only for help and version, a second reads the options in order, and a
 * last check compares options with one another. Nothing is printed here; the caller gets the
 * message.
 */
#include "shell/command_line.h"

#include <array>
#include <string_view>

#include "review/schedule.h"

namespace vk {

namespace {

constexpr std::array<std::string_view, 6> kOptions = {
    "--review", "--new", "--typed", "--first-letters", "--help", "--version",
};

// An option the word is short for, or one that starts with it: "--type" for --typed,
// "--reviews" for --review.
std::optional<std::string_view> meant(std::string_view word) {
    for (const std::string_view option : kOptions)
        if (word.size() >= 3 && (option.starts_with(word) || word.starts_with(option)))
            return option;
    return std::nullopt;
}

UsageProblem unknown(const std::string& word) {
    if (word.empty() || word[0] != '-')
        return {"'" + word +
                "': versekit takes no file names; start it in the folder of your packs and "
                "choose one on its screen"};
    std::string message = "unknown option '" + word + "'";
    if (const auto option = meant(word))
        message.append(" (did you mean ").append(*option).append("?)");
    return {message};
}

}  // namespace

std::variant<CommandLine, UsageProblem> parseCommandLine(std::span<const std::string> args) {
    CommandLine line;
    // This has to be a pass of its own: in "--new --help" the second pass would take --help as the
    // number of cards.
    for (const std::string& word : args) {
        if (word == "--help" || word == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (word == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
    }
    bool answerModeGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--review") {
            if (line.review) return UsageProblem{"--review is given twice"};
            line.review = true;
        } else if (word == "--new" || word.starts_with("--new=")) {
            // The count is optional so that a given 0 still differs from none given.
            if (line.newCards) return UsageProblem{"--new is given twice"};
            std::string value;
            if (word != "--new") {
                // Skips the six characters of "--new=", so "--new=10" leaves "10" and "--new=" an
                // empty value.
                value = word.substr(6);
            } else if (i + 1 < args.size()) {
                // Takes the next word whatever it is, and moves i on so that the loop does not
                // read it again as an option.
                value = args[++i];
            } else {
                return UsageProblem{"--new needs a number of cards (as in --new 10)"};
            }
            line.newCards = review::parseNewCardCount(value);
            if (!line.newCards)
                return UsageProblem{"--new takes a whole number from 0, not '" + value + "'"};
        } else if (word == "--typed" || word == "--first-letters") {
            // A flag is needed because answerMode holds a default from the start and cannot show
            // whether an option set it.
            if (answerModeGiven)
                return UsageProblem{"answer by --typed or by --first-letters, one of them once"};
            answerModeGiven = true;
            line.answerMode = word == "--typed" ? AnswerMode::Typed : AnswerMode::FirstLetters;
        } else {
            return unknown(word);
        }
    }
    // Checked after the loop, so --new may stand before --review.
    if (line.newCards && !line.review)
        return UsageProblem{"--new goes with --review (as in --review --new 5)"};
    return line;
}

}  // namespace vk
