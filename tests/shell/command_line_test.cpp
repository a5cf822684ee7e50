// versekit's command line: what each set of words asks for, or the sentence that says
// what was wrong with it.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace vk {
namespace {

using review::Directions;

// A row gives the words and the six results expected of them. The row with no words pins the
// defaults: run, no review, no count of new cards, spoken answers, no packs and both directions.
// The other rows spell out what their words change, so a changed default shows up in several rows
// at once.
TEST(CommandLine, TheOptionsTaken) {
    struct Case {
        std::vector<std::string> args;
        CommandLine::Action action;
        bool review;
        // An empty optional means that no count was given, which is not the same as 0: the row
        // with --new=0 expects a value of 0, the row with --review alone among its options expects
        // none.
        std::optional<std::size_t> newCards;
        AnswerMode mode;
        // Rows are filled by position. These last two members have defaults, so a row that expects
        // no packs and both directions can stop after the answer mode; one that expects a single
        // direction but no packs still has to write {} here to reach it.
        std::vector<std::string> packs = {};
        Directions directions = Directions::Both;
    };
    using A = CommandLine::Action;
    // Options and packs may come in any order: B.pak stands before --review and is still taken.
    // Whether a pack or an option lacks its --review can therefore be judged only after the last
    // word is read. The word after --direction belongs to it, so "ref" does not turn up among the
    // packs.
    const Case cases[] = {
        {{}, A::Run, false, {}, AnswerMode::Spoken},
        {{"--review", "--new", "5", "--typed"}, A::Run, true, 5, AnswerMode::Typed},
        {{"--first-letters", "--new=0", "--review"}, A::Run, true, 0, AnswerMode::FirstLetters},
        {{"-h"}, A::Help, false, {}, AnswerMode::Spoken},
        {{"--typed", "--bogus", "--help"}, A::Help, false, {}, AnswerMode::Spoken},  // help wins
        {{"--version"}, A::Version, false, {}, AnswerMode::Spoken},
        // The review's packs, by name and by pattern, anywhere among the options, in order.
        {{"--review", "MARCH.PAK", "PS*.PKU"},
         A::Run,
         true,
         {},
         AnswerMode::Spoken,
         {"MARCH.PAK", "PS*.PKU"}},
        {{"B.pak", "--review", "--direction", "ref", "[AB]?.PAK"},
         A::Run,
         true,
         {},
         AnswerMode::Spoken,
         {"B.pak", "[AB]?.PAK"},
         Directions::ReferenceToVerse},
        {{"--review", "--direction=verse"},
         A::Run,
         true,
         {},
         AnswerMode::Spoken,
         {},
         Directions::VerseToReference},
        {{"--review", "--direction", "both"}, A::Run, true, {}, AnswerMode::Spoken},
        // The names versekit-pack due gives the directions.
        {{"--review", "--direction", "ref-to-verse"},
         A::Run,
         true,
         {},
         AnswerMode::Spoken,
         {},
         Directions::ReferenceToVerse},
        {{"--review", "--direction=verse-to-ref"},
         A::Run,
         true,
         {},
         AnswerMode::Spoken,
         {},
         Directions::VerseToReference},
        // After "--" every word is a pack's, one that looks like an option too.
        {{"--review", "--", "-NEW.PAK", "--help.PAK"},
         A::Run,
         true,
         {},
         AnswerMode::Spoken,
         {"-NEW.PAK", "--help.PAK"}},
        {{"--review", "ИОАНН.PKU"}, A::Run, true, {}, AnswerMode::Spoken, {"ИОАНН.PKU"}},
    };
    for (const Case& c : cases) {
        const auto parsed = parseCommandLine(c.args);
        // The message on the right is evaluated only when the assertion fails, so reading the
        // problem out of a good result does not throw. The row is labelled by its number of words
        // because the first row has none, and back() on an empty vector is undefined.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
            << c.args.size() << ": " << std::get<UsageProblem>(parsed).message;
        const CommandLine& line = std::get<CommandLine>(parsed);
        // Help drops whatever came with it: for --typed --bogus --help the unknown option is not
        // reported, and the answer mode expected below is still Spoken.
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.review, c.review);
        EXPECT_EQ(line.newCards, c.newCards);
        EXPECT_EQ(line.answerMode, c.mode);
        // Vectors compare element by element, so this checks the order of the packs as well as
        // their names. Patterns are expected back as typed, not expanded into file names.
        EXPECT_EQ(line.packs, c.packs);
        EXPECT_EQ(line.directions, c.directions);
    }
}

// The whole sentence is compared, so any rewording in the parser has to be made here too. The
// offending word is quoted back exactly as it was typed, an empty one as ''.
TEST(CommandLine, EachMistakeIsNamed) {
    // A near miss such as --type gets a suggestion, a word like --bogus gets none. A value may
    // begin with a dash: -1 after --new is refused as a number, not as an unknown option.
    // Direction names must be in lower case, so REF is refused, while the ending of a pack may be
    // in either case, as B.pak in the test above shows.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--type"}, "unknown option '--type' (did you mean --typed?)"},
        {{"--reviews"}, "unknown option '--reviews' (did you mean --review?)"},
        {{"--review", "--dir", "ref"}, "unknown option '--dir' (did you mean --direction?)"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"MEMORY.PKU"},
         "'MEMORY.PKU': versekit takes no file names but the packs of today's review (--review "
         "PACK...); for a drill, start it in the folder of your packs and choose one on its "
         "screen"},
        {{"--new", "5"}, "--new goes with --review (as in --review --new 5)"},
        {{"--review", "--new"}, "--new needs a number of cards (as in --new 10)"},
        {{"--review", "--new", "-1"}, "--new takes a whole number from 0, not '-1'"},
        {{"--review", "--new=5", "--new=6"}, "--new is given twice"},
        {{"--review", "--review"}, "--review is given twice"},
        {{"--typed", "--first-letters"},
         "answer by --typed or by --first-letters, one of them once"},
        {{"--typed", "--typed"}, "answer by --typed or by --first-letters, one of them once"},
        {{"--direction", "ref"}, "--direction goes with --review (as in --review --direction ref)"},
        {{"--review", "--direction"},
         "--direction needs ref, verse or both (as in --direction ref)"},
        {{"--review", "--direction", "reverse"},
         "--direction takes ref, verse or both, not 'reverse'"},
        {{"--review", "--direction=REF"}, "--direction takes ref, verse or both, not 'REF'"},
        {{"--review", "--direction=ref", "--direction=verse"}, "--direction is given twice"},
        {{"--review", "march.txt"}, "'march.txt': not a pack's name (packs are *.PAK and *.PKU)"},
        {{"--review", ""}, "'': not a pack's name (packs are *.PAK and *.PKU)"},
        {{"--review", "../old/MARCH.PAK"},
         "'../old/MARCH.PAK': the review takes packs of the folder versekit starts in; name them "
         "without a folder"},
        {{"--review", "*/*.PAK"},
         "'*/*.PAK': the review takes packs of the folder versekit starts in; name them without "
         "a folder"},
    };
    for (const auto& [args, message] : cases) {
        const auto parsed = parseCommandLine(args);
        // The expected sentence names the failing row. Stopping here also keeps the std::get below
        // from throwing when the words were accepted by mistake.
        ASSERT_TRUE(std::holds_alternative<UsageProblem>(parsed)) << message;
        EXPECT_EQ(std::get<UsageProblem>(parsed).message, message);
    }
}

// The review's schedule: FSRS at a retention from 0.70 to 0.99 unless the boxes are asked for.
TEST(CommandLine, TheScheduleAndItsRetention) {
    using review::ScheduleKind;
    // Both ends of the range are taken, 0.70 and 0.99; the nearest refused values below are 0.69
    // and 1. A decimal may leave out its leading zero, as .95 does. The retention stays at its
    // default of 0.90 under Leitner too, although the boxes take none, so the schedule has to be
    // looked at before the number is used.
    const struct {
        std::vector<std::string> args;
        ScheduleKind schedule;
        double retention;
    } taken[] = {
        {{"--review"}, ScheduleKind::Fsrs, 0.90},
        {{"--review", "--schedule", "leitner"}, ScheduleKind::Leitner, 0.90},
        {{"--review", "--schedule=fsrs", "--retention", "0.85"}, ScheduleKind::Fsrs, 0.85},
        {{"--retention=.95", "--review"}, ScheduleKind::Fsrs, 0.95},
        {{"--review", "--retention", "0.70"}, ScheduleKind::Fsrs, 0.70},
        {{"--review", "--retention", "0.99"}, ScheduleKind::Fsrs, 0.99},
    };
    for (const auto& c : taken) {
        const auto parsed = parseCommandLine(c.args);
        // The last word labels the row. That needs at least one word in every row, which holds
        // here since each has --review.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
            << c.args.back() << ": " << std::get<UsageProblem>(parsed).message;
        EXPECT_EQ(std::get<CommandLine>(parsed).schedule, c.schedule) << c.args.back();
        // The value is read from text, so it is compared to within a few units in the last place
        // rather than bit for bit.
        EXPECT_DOUBLE_EQ(std::get<CommandLine>(parsed).retention, c.retention) << c.args.back();
    }
    // A retention together with Leitner is refused even when the number is in range: 0.9 would
    // pass under FSRS. Schedule names are in lower case like the directions, and giving an option
    // twice is an error even if both values agree, as with fsrs and fsrs.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--schedule", "leitner"},
         "--schedule goes with --review (as in --review --schedule leitner)"},
        {{"--retention", "0.8"},
         "--retention goes with --review (as in --review --retention 0.85)"},
        {{"--review", "--schedule"}, "--schedule needs fsrs or leitner (as in --schedule leitner)"},
        {{"--review", "--schedule", "sm2"}, "--schedule takes fsrs or leitner, not 'sm2'"},
        {{"--review", "--schedule", "Leitner"}, "--schedule takes fsrs or leitner, not 'Leitner'"},
        {{"--review", "--schedule=fsrs", "--schedule=fsrs"}, "--schedule is given twice"},
        {{"--review", "--retention"},
         "--retention needs a share of cards to recall (as in --retention 0.9)"},
        {{"--review", "--retention", "0.69"},
         "--retention takes a decimal from 0.70 to 0.99, not '0.69'"},
        {{"--review", "--retention", "1"},
         "--retention takes a decimal from 0.70 to 0.99, not '1'"},
        {{"--review", "--retention", "90%"},
         "--retention takes a decimal from 0.70 to 0.99, not '90%'"},
        {{"--review", "--retention=0.9", "--retention=0.8"}, "--retention is given twice"},
        {{"--review", "--schedule", "leitner", "--retention", "0.9"},
         "--retention is FSRS's; Leitner's boxes have none"},
        {{"--review", "--retent", "0.9"}, "unknown option '--retent' (did you mean --retention?)"},
    };
    for (const auto& [args, message] : refused) {
        const auto parsed = parseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<UsageProblem>(parsed)) << message;
        EXPECT_EQ(std::get<UsageProblem>(parsed).message, message);
    }
}

}  // namespace
}  // namespace vk
