/*
 * Turns the program's words into a CommandLine, or into a UsageProblem for the first thing found
 * wrong. parseCommandLine goes over the words twice: once for help and version, then one by one
 * for options and packs, while the helpers before it match an option, fetch its value or word a
 * complaint. Checks that weigh several words against each other wait until that second pass has
 * ended, so options may come in any order.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "review/daily_review.h"

namespace vk {

namespace {

// Serves only the suggestion for an unknown option; parsing does not consult it, so a new option
// needs a branch in parseCommandLine as well as a place here.
constexpr std::array<std::string_view, 9> kOptions = {
    "--review", "--new",           "--direction", "--schedule", "--retention",
    "--typed",  "--first-letters", "--help",      "--version",
};

// An option the word is short for, or one that starts with it: "--type" for --typed,
// "--reviews" for --review.
std::optional<std::string_view> meant(std::string_view word) {
    // The first match in table order wins: "--re" suggests --review although --retention fits too,
    // and "--ret" suggests --retention. The least length of three keeps a lone "-" from matching
    // every option.
    for (const std::string_view option : kOptions)
        if (word.size() >= 3 && (option.starts_with(word) || word.starts_with(option)))
            return option;
    return std::nullopt;
}

UsageProblem unknown(const std::string& word) {
    std::string message = "unknown option '" + word + "'";
    if (const auto option = meant(word))
        message.append(" (did you mean ").append(*option).append("?)");
    return {message};
}

// The folder's packs are listed as *.PAK and *.PKU, in any case.
bool namesAPack(std::string_view name) {
    // The dot, three letters and at least one character before them make five, so ".PAK" alone is
    // no pack, and the substr below always has four characters to take.
    if (name.size() < 5) return false;
    std::string extension(name.substr(name.size() - 4));
    // toupper is undefined for a negative char, which a byte of a UTF-8 name can be, hence the
    // cast.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".PAK" || extension == ".PKU";
}

// What is wrong with a word that names the review's packs, if anything.
std::optional<UsageProblem> packWordProblem(const std::string& word) {
    if (word.find('/') != std::string::npos)
        return UsageProblem{"'" + word +
                            "': the review takes packs of the folder versekit starts in; name "
                            "them without a folder"};
    // A pattern passes whatever its ending; only a plain name must end as a pack does.
    if (!review::isNamePattern(word) && !namesAPack(word))
        return UsageProblem{"'" + word + "': not a pack's name (packs are *.PAK and *.PKU)"};
    return std::nullopt;
}

std::optional<review::Directions> directionsNamed(std::string_view value) {
    using review::Directions;
    if (value == "ref" || value == "ref-to-verse") return Directions::ReferenceToVerse;
    if (value == "verse" || value == "verse-to-ref") return Directions::VerseToReference;
    if (value == "both") return Directions::Both;
    return std::nullopt;
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; nothing when it is
// missing, `i` moved past it.
std::optional<std::string> valueOf(std::span<const std::string> args, std::size_t& i,
                                   std::string_view option) {
    const std::string& word = args[i];
    // Relies on isOption having matched first: a longer word then has '=' right after the option's
    // name. "--new=5" gives "5", and "--new=" gives an empty value, which counts as given and is
    // left to the option's own parser.
    if (word.size() > option.size()) return word.substr(option.size() + 1);
    // The next word is taken whatever it looks like, so "--new --review" reads "--review" as the
    // value. Moving i here keeps the caller's loop from reading that word again.
    if (i + 1 < args.size()) return args[++i];
    return std::nullopt;
}

// The '=' test keeps a longer word such as "--newer" from passing for --new.
bool isOption(const std::string& word, std::string_view option) {
    return word == option ||
           (word.starts_with(option) && word.size() > option.size() && word[option.size()] == '=');
}

}  // namespace

std::variant<CommandLine, UsageProblem> parseCommandLine(std::span<const std::string> args) {
    CommandLine line;
    // Help and version are looked for first, so that they answer even when another word is wrong.
    // This pass knows nothing of values: "--new --help" gives help. It stops at "--", after which
    // such a word is a pack's name.
    for (const std::string& word : args) {
        if (word == "--") break;
        if (word == "--help" || word == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (word == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
    }
    // These options have defaults in CommandLine, so their values cannot tell whether they were
    // given; the flags can. newCards is an optional and needs none.
    bool answerModeGiven = false;
    bool directionsGiven = false;
    bool scheduleGiven = false;
    bool retentionGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // The test for an empty word must come before word[0] is looked at.
        if (optionsEnded || word.empty() || word[0] != '-') {
            line.packs.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--review") {
            if (line.review) return UsageProblem{"--review is given twice"};
            line.review = true;
        } else if (isOption(word, "--new")) {
            if (line.newCards) return UsageProblem{"--new is given twice"};
            const auto value = valueOf(args, i, "--new");
            if (!value) return UsageProblem{"--new needs a number of cards (as in --new 10)"};
            line.newCards = review::parseNewCardCount(*value);
            // Tests whether there is a number, not its size, so a count of 0 is accepted.
            if (!line.newCards)
                return UsageProblem{"--new takes a whole number from 0, not '" + *value + "'"};
        } else if (isOption(word, "--direction")) {
            if (directionsGiven) return UsageProblem{"--direction is given twice"};
            directionsGiven = true;
            const auto value = valueOf(args, i, "--direction");
            if (!value)
                return UsageProblem{"--direction needs ref, verse or both (as in --direction ref)"};
            const auto directions = directionsNamed(*value);
            if (!directions)
                return UsageProblem{"--direction takes ref, verse or both, not '" + *value + "'"};
            line.directions = *directions;
        } else if (isOption(word, "--schedule")) {
            if (scheduleGiven) return UsageProblem{"--schedule is given twice"};
            scheduleGiven = true;
            const auto value = valueOf(args, i, "--schedule");
            if (!value)
                return UsageProblem{"--schedule needs fsrs or leitner (as in --schedule leitner)"};
            const auto schedule = review::parseScheduleKind(*value);
            if (!schedule)
                return UsageProblem{"--schedule takes fsrs or leitner, not '" + *value + "'"};
            line.schedule = *schedule;
        } else if (isOption(word, "--retention")) {
            if (retentionGiven) return UsageProblem{"--retention is given twice"};
            retentionGiven = true;
            const auto value = valueOf(args, i, "--retention");
            if (!value)
                return UsageProblem{
                    "--retention needs a share of cards to recall (as in --retention 0.9)"};
            const auto retention = review::parseRetention(*value);
            if (!retention)
                return UsageProblem{"--retention takes a decimal from 0.70 to 0.99, not '" +
                                    *value + "'"};
            line.retention = *retention;
        } else if (word == "--typed" || word == "--first-letters") {
            // One flag serves both words, so a repeat and a mix of the two are refused alike. The
            // answer mode is not among the options that need --review below.
            if (answerModeGiven)
                return UsageProblem{"answer by --typed or by --first-letters, one of them once"};
            answerModeGiven = true;
            line.answerMode = word == "--typed" ? AnswerMode::Typed : AnswerMode::FirstLetters;
        } else {
            return unknown(word);
        }
    }
    if (!line.review) {
        if (!line.packs.empty())
            return UsageProblem{"'" + line.packs.front() +
                                "': versekit takes no file names but the packs of today's "
                                "review (--review PACK...); for a drill, start it in the folder "
                                "of your packs and choose one on its screen"};
        if (line.newCards) return UsageProblem{"--new goes with --review (as in --review --new 5)"};
        if (directionsGiven)
            return UsageProblem{"--direction goes with --review (as in --review --direction ref)"};
        if (scheduleGiven)
            return UsageProblem{
                "--schedule goes with --review (as in --review --schedule leitner)"};
        if (retentionGiven)
            return UsageProblem{"--retention goes with --review (as in --review --retention 0.85)"};
    }
    // Tests the flag rather than line.retention, which holds the default when the option was not
    // given.
    if (retentionGiven && line.schedule == review::ScheduleKind::Leitner)
        return UsageProblem{"--retention is FSRS's; Leitner's boxes have none"};
    // Packs are checked last, so a wrong option is reported before a wrong pack name.
    for (const std::string& word : line.packs)
        if (const auto problem = packWordProblem(word)) return *problem;
    return line;
}

}  // namespace vk
