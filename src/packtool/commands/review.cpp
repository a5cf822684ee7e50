// due and stats: spaced review from the grade history the program keeps.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <unordered_set>

#include "formats/grade_history.h"
#include "packtool/cli_values.h"
#include "packtool/commands/commands.h"
#include "packtool/schedule.h"
#include "platform/history_file.h"
#include "platform/locale.h"
#include "platform/real_path.h"
#include "records/card_identity.h"
#include "review/fsrs_fit.h"
#include "review/fsrs_parameters.h"
#include "text/cp437.h"

namespace vk::packtool {
namespace {

struct ReviewRequest {
    std::vector<std::string> packs;
    std::string output = "DUE.PAK";
    std::string date;
    std::string directions = "both";
    std::string max = std::to_string(kDrillCapacity);
    std::string newCards = std::to_string(review::kNewCardsPerDay);
    std::string history;
    std::string schedule = "fsrs";
    std::string retention;  // empty: the default
    bool force = false;
    bool fold = false;
    bool cards = false;
    bool count = false;
    bool outputGiven = false;  // due without -o writes DUE.PAK
};

namespace fsrs = review::fsrs;

// The parameters kept beside the history the programs keep; the defaults where there are
// none. A file that cannot be read is told, and the defaults serve.
fsrs::KeptParameters keptParameters() {
    const auto path = fsrsParametersPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (!path) return {};
    fsrs::KeptParameters kept = fsrs::readParameterFile(*path);
    if (!kept.problem.empty()) report("", kept.problem + "; the default parameters serve");
    return kept;
}

// The schedule the command line asks for, with the parameters fitted to the user under FSRS.
struct ScheduleChoice {
    Schedule schedule;
    fsrs::KeptParameters kept;  // under FSRS
};
ScheduleChoice scheduleOf(const ReviewRequest& r) {
    ScheduleChoice choice;
    choice.schedule.kind = *review::parseScheduleKind(r.schedule);
    if (!r.retention.empty()) {
        if (!choice.schedule.fsrs())
            throw UsageError{"--retention is FSRS's; Leitner's boxes have none"};
        const auto retention = review::parseRetention(r.retention);
        if (!retention)
            throw UsageError{"--retention takes a decimal from 0.70 to 0.99, not '" + r.retention +
                             "'"};
        choice.schedule.retention = *retention;
    }
    if (choice.schedule.fsrs()) {
        choice.kept = keptParameters();
        choice.schedule.model = fsrs::Model(choice.kept.parameters.w);
    }
    return choice;
}

std::string thousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// The line of stats that names the schedule.
std::string scheduleNote(const ScheduleChoice& choice) {
    if (!choice.schedule.fsrs()) return "Schedule: Leitner's boxes of 1, 2, 4, 8, 16 and 32 days";
    char retention[16];
    std::snprintf(retention, sizeof retention, "%.2f", choice.schedule.retention);
    std::string note = std::string("Schedule: FSRS-6 at retention ") + retention + ", ";
    const fsrs::FittedParameters& p = choice.kept.parameters;
    if (!choice.kept.found) return note + "the default parameters";
    note += "parameters fitted";
    if (p.fitted) note += " on " + dayText(review::LocalDays()(*p.fitted));
    if (p.reviews) note += " to " + thousands(*p.reviews) + " reviews";
    return note;
}

// The history the program keeps, or the file given, read for the day `today`; nothing
// after a report. A missing history of the program's own means no grades yet.
std::optional<review::ReviewHistory> historyGrades(const std::string& given, std::int64_t today,
                                                   const review::ReviewHistory::Options& grades,
                                                   std::string& name) {
    review::LocalDays days;
    const review::DayOf dayOf = [&days](std::time_t time) { return days(time); };
    name = given;
    if (name.empty()) {
        const auto path = historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
        if (!path) return review::ReviewHistory::read(std::string_view(), today, dayOf, grades);
        name = *path;
    }
    gFileInHand = name;
    if (name == kStandardStream)
        return review::ReviewHistory::read(readStandardInput(), today, dayOf, grades);
    auto read = review::readHistoryFile(
        name, today, dayOf, grades,
        given.empty() ? review::HistorySource::Kept : review::HistorySource::Named);
    if (!read.history) report(name, read.failure);
    return std::move(read.history);
}

// A card of the packs: its record whole (a partial last one filled out with spaces, as the
// program reads it) and the first place it was found.
struct PackCard {
    std::string record;
    CardIdentity identity;
    std::string path;  // absolute, as the history writes it
    std::int64_t number = 0;
    PackKind kind = PackKind::Classic;
};

// The path the program writes into the history for a pack it drilled.
std::string historyPathOf(const std::string& name) {
    return name == kStandardStream ? name : resolvedPath(name);
}

// Each distinct card of the packs once, in pack order, by the record it is known by (a copy
// in a pack of the other kind, as due writes one, is the same card); and which of them each
// pack holds.
bool distinctCards(const std::vector<std::string>& packs, std::vector<PackCard>& cards,
                   std::vector<PackCards>& holdings) {
    std::unordered_map<std::string, std::size_t> seen;
    for (const std::string& pack : packs) {
        const std::string path = historyPathOf(pack);
        PackCards holding{pack, {}};
        std::unordered_set<std::size_t> held;
        std::int64_t number = 0;
        const bool read = readPackPieces(pack, [&](std::string_view piece, PackKind kind) {
            for (std::string& record : recordsOf(piece, kind)) {
                ++number;
                const auto [at, added] = seen.try_emplace(identityRecord(record), cards.size());
                // The card in its own kind stands for its converted copy, as in the program's
                // review.
                if (added || takesTheCopysPlace(kind, at->first, cards[at->second].kind)) {
                    CardIdentity identity = cardIdentity(record, at->first);
                    PackCard card{std::move(record), std::move(identity), path, number, kind};
                    if (added)
                        cards.push_back(std::move(card));
                    else
                        cards[at->second] = std::move(card);
                }
                if (held.insert(at->second).second) holding.cards.push_back(at->second);
            }
        });
        if (!read) return false;
        holdings.push_back(std::move(holding));
    }
    return true;
}

// The tutorial's instruction cards are no cards to review, unless the tutorial was named
// alone: *.PAK names it among the packs it was copied beside. The cards left out.
std::size_t leaveOutInstructions(std::vector<PackCard>& cards, std::vector<PackCards>& holdings) {
    std::vector<bool> instruction(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i)
        instruction[i] = review::isTutorialInstruction(cards[i].identity.fingerprint);
    const auto withInstructions = static_cast<std::size_t>(
        std::count_if(holdings.begin(), holdings.end(), [&](const PackCards& pack) {
            return std::any_of(pack.cards.begin(), pack.cards.end(),
                               [&](std::size_t i) { return instruction[i]; });
        }));
    if (withInstructions == 0 ||
        review::reviewsInstructions(true, holdings.size(), withInstructions))
        return 0;
    std::vector<std::size_t> place(cards.size());
    std::vector<PackCard> kept;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        place[i] = kept.size();
        if (!instruction[i]) kept.push_back(std::move(cards[i]));
    }
    const std::size_t left = cards.size() - kept.size();
    for (PackCards& pack : holdings) {
        std::vector<std::size_t> held;
        for (std::size_t i : pack.cards)
            if (!instruction[i]) held.push_back(place[i]);
        pack.cards = std::move(held);
    }
    cards = std::move(kept);
    return left;
}

// The local day of a moment, as days since 1970-01-01.
std::int64_t localDay(std::time_t time) {
    return review::LocalDays()(time);
}

std::int64_t reviewDay(const std::string& date) {
    if (date.empty()) return localDay(std::time(nullptr));
    const auto day = parseDay(date);
    if (!day) throw UsageError{"--date " + date + ": not a date as YYYY-MM-DD"};
    return *day;
}

std::size_t newCardsPerDay(const std::string& text) {
    if (text == "all") return std::numeric_limits<std::size_t>::max();
    const auto count = review::parseNewCardCount(text);
    if (!count) throw UsageError{"--new must be a whole number from 0, or all"};
    return *count;
}

// Standard input can be read once: as a pack or as the history, not both.
void refuseTwoStandardInputs(const ReviewRequest& r) {
    if (r.history == kStandardStream &&
        std::find(r.packs.begin(), r.packs.end(), kStandardStream) != r.packs.end())
        throw UsageError{"standard input can be a pack or the history, not both"};
}

// What due and stats work on: the day, the distinct cards of the packs, their histories
// and the grades.
struct Review {
    std::int64_t today = 0;
    std::vector<PackCard> cards;
    std::vector<PackCards> packs;
    std::vector<CardHistory> histories;  // of each card
    std::vector<bool> counted;           // the lineages of the grades that count for them
    std::optional<review::ReviewHistory> grades;
    std::size_t instructionsLeftOut = 0;  // the tutorial's, among other packs
    ScheduleChoice schedule;
};

// Nothing after a report. The grades themselves are kept for the charts of stats alone.
std::optional<Review> loadReview(const ReviewRequest& r, review::ReviewHistory::Grades grades) {
    refuseTwoStandardInputs(r);
    Review review;
    review.today = reviewDay(r.date);
    review.schedule = scheduleOf(r);
    if (!distinctCards(r.packs, review.cards, review.packs)) return std::nullopt;
    review.instructionsLeftOut = leaveOutInstructions(review.cards, review.packs);
    std::string name;
    review.grades = historyGrades(
        r.history, review.today,
        {.grades = grades, .memoryModel = review.schedule.schedule.memoryModel()}, name);
    if (!review.grades) return std::nullopt;
    for (std::size_t line : review.grades->damagedLines())
        report(name, static_cast<int>(line), 0, "damaged history line skipped");
    for (const PackCard& card : review.cards) {
        auto found = review.grades->of(card.identity, card.path, card.number);
        review.histories.push_back(found.history);
        if (!found.lineage) continue;
        if (*found.lineage >= review.counted.size()) review.counted.resize(*found.lineage + 1);
        review.counted[*found.lineage] = true;
    }
    return review;
}

int runDue(const ReviewRequest& r) {
    const auto max = parseCount(r.max);
    if (!max) throw UsageError{"--max must be a whole number from 1"};
    const std::size_t newPerDay = newCardsPerDay(r.newCards);
    const Directions directions = r.directions == "ref-to-verse"   ? Directions::ReferenceToVerse
                                  : r.directions == "verse-to-ref" ? Directions::VerseToReference
                                                                   : Directions::Both;
    const auto review = loadReview(r, review::ReviewHistory::Grades::Left);
    if (!review) return kRefused;
    const std::vector<bool> taken =
        review::newCardsTaken(review->histories, review->today, newPerDay);
    std::vector<Dueness> dueness;
    for (std::size_t i = 0; i < review->cards.size(); ++i) {
        const CardHistory& history = review->histories[i];
        dueness.push_back(history.everGraded()
                              ? dueOn(history, directions, review->today, review->schedule.schedule)
                              : Dueness{taken[i], 0});
    }
    const auto due = static_cast<std::size_t>(
        std::count_if(dueness.begin(), dueness.end(), [](const Dueness& d) { return d.due; }));
    if (r.count) {
        std::printf("%zu due today\n", due);
        return std::fflush(stdout) == 0 ? kDone : kRefused;
    }
    std::string summary =
        std::to_string(due) + " of " + std::to_string(review->cards.size()) + " cards due";
    const bool packToStandardOutput = r.output == kStandardStream;
    if (due == 0) {
        std::fprintf(packToStandardOutput ? stderr : stdout, "%s\n", summary.c_str());
        return kDone;
    }
    const std::vector<std::size_t> chosen = mostOverdue(dueness, max->value);
    if (chosen.size() < due) summary += ", " + std::to_string(chosen.size()) + " written";
    Output out(r.output, r.force);
    if (!out.claim()) return kRefused;
    // Each card in the kind of the output, as merge writes them.
    const PackKind kind = outputKind(r.output);
    std::string bytes;
    std::size_t refused = 0;
    for (std::size_t i : chosen) {
        const PackCard& card = review->cards[i];
        bytes += recordsAs(PackRecords{card.kind, {card.record}}, card.path, kind, r.fold, refused,
                           static_cast<int>(card.number));
    }
    // The default pack is classic: a card of a Unicode pack is converted on its way there.
    // Converted exactly, it is the same card; folded (É as E), a card of its own, whose grades
    // do not count for the card of its pack.
    const std::size_t converted =
        kind == PackKind::Classic
            ? static_cast<std::size_t>(std::count_if(
                  chosen.begin(), chosen.end(),
                  [&](std::size_t i) {
                      const PackCard& card = review->cards[i];
                      return card.kind == PackKind::Unicode &&
                             kindOfRecord(identityRecord(card.record)) == PackKind::Unicode;
                  }))
            : 0;
    const bool defaultOutput = !r.outputGiven;
    if (refused > 0) {
        report("", std::to_string(refused) + (refused == 1 ? " card" : " cards") +
                       " refused; nothing written" +
                       (defaultOutput ? " (-o DUE.PKU holds them)" : ""));
        return kRefused;
    }
    if (!out.write(bytes)) return kRefused;
    warnAboutCapacity(out.name(), chosen.size());
    if (defaultOutput && converted > 0)
        report(out.name(), "warning: " + std::to_string(converted) +
                               (converted == 1 ? " card" : " cards") +
                               " of Unicode packs converted; their grades here will not count "
                               "for those packs (-o DUE.PKU keeps them)");
    // A pack written to standard output keeps it for itself.
    std::fprintf(packToStandardOutput ? stderr : stdout, "%s\n", summary.c_str());
    return kDone;
}

bool utf8Locale() {
    return adoptLocaleCharset();
}

int runStats(const ReviewRequest& r) {
    const std::size_t newPerDay = newCardsPerDay(r.newCards);
    const auto review = loadReview(r, review::ReviewHistory::Grades::Kept);
    if (!review) return kRefused;
    const Schedule& schedule = review->schedule.schedule;
    std::string out = statsSummary(review->histories, review->packs, review->today, newPerDay,
                                   schedule, scheduleNote(review->schedule));
    if (const std::size_t left = review->instructionsLeftOut)
        out += "The tutorial's " + std::to_string(left) +
               (left == 1 ? " instruction card is" : " instruction cards are") +
               " left out (name its pack alone for them)\n";
    out += "\n";
    if (r.cards) {
        std::vector<StatsRow> rows;
        for (std::size_t i = 0; i < review->cards.size(); ++i)
            rows.push_back({referenceText(review->cards[i].record, review->cards[i].kind),
                            review->histories[i]});
        out += statsTable(rows, review->today, schedule) + "\n";
    }
    const bool utf8 = utf8Locale();
    out += forecastChart(
               review::expectedReviews(review->histories, review->today, kForecastDays, schedule),
               review->today, schedule) +
           "\n";
    out += dailyChart(review->grades->grades(), review->counted, review->today, utf8) + "\n";
    out += reviewCalendar(review->grades->days(), review->today, utf8);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? kDone : kRefused;
}

// due and stats read the same packs and history, as on the same day, with the same new
// cards a day.
void addReviewOptions(CLI::App* command, ReviewRequest& r) {
    command->add_option("packs", r.packs, "the packs to review")->required();
    command->add_option("--date", r.date, "as on this day (YYYY-MM-DD; default today)");
    command->add_option("--history", r.history, "the grade history to read");
    // Read as text, so that a wrong number is refused in our own words.
    command
        ->add_option("--new", r.newCards, "at most N new cards a day (default 10; all: no limit)")
        ->type_name("N|all");
    command->add_option("--schedule", r.schedule, "fsrs (by predicted recall; default) or leitner")
        ->check(CLI::IsMember({"fsrs", "leitner"}));
    command
        ->add_option("--retention", r.retention, "FSRS's share to recall, 0.70-0.99 (default 0.90)")
        ->type_name("R");
}

// Fits FSRS's parameters to the reviews of the whole history, and keeps them beside it.
int runFit(const std::string& historyName) {
    const std::int64_t today = localDay(std::time(nullptr));
    std::string name;
    const auto history = historyGrades(
        historyName, today, {.grades = review::ReviewHistory::Grades::Left, .reviews = true}, name);
    if (!history) return kRefused;
    for (std::size_t line : history->damagedLines())
        report(name, static_cast<int>(line), 0, "damaged history line skipped");
    const std::vector<fsrs::CardReviews> reviews = history->reviews();
    std::size_t answers = 0;
    for (const fsrs::CardReviews& card : reviews) answers += card.size();
    const fsrs::KeptParameters kept = keptParameters();
    const fsrs::Evaluation before = fsrs::evaluate(kept.parameters.w, reviews);
    if (before.predictions < fsrs::kPredictionsForAFit) {
        report(name, "the history holds " + thousands(before.predictions) +
                         " answers a fit can learn from (each a day or more after the one before, "
                         "of a card in one direction); it needs " +
                         thousands(fsrs::kPredictionsForAFit) +
                         ", and the default parameters serve until then");
        return kRefused;
    }
    const fsrs::Fit fit = fsrs::fitParameters(reviews);
    const auto path = fsrsParametersPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    const char* inUse = kept.found ? "(parameters in use)" : "(the defaults)";
    std::printf("Fitted FSRS-6 to %s answers of %s card directions (%s of them predicted).\n\n",
                thousands(answers).c_str(), thousands(reviews.size()).c_str(),
                thousands(before.predictions).c_str());
    std::printf("%-26s %8s %8s\n", "", "LOG LOSS", "RMSE");
    std::printf("%-26s %8.4f %8.4f\n", (std::string("before ") + inUse).c_str(), before.logLoss,
                before.rmseBins);
    std::printf("%-26s %8.4f %8.4f\n", "after", fit.after.logLoss, fit.after.rmseBins);
    if (!(fit.after.logLoss < before.logLoss)) {
        std::printf(
            "\nThe parameters in use fit the history as well; they are kept as they are.\n");
        return std::fflush(stdout) == 0 ? kDone : kRefused;
    }
    if (!path) {
        report("", "neither XDG_STATE_HOME nor HOME names a folder: the parameters are not kept");
        return kRefused;
    }
    fsrs::FittedParameters fitted{fit.parameters, std::time(nullptr), answers};
    try {
        if (const int error = makeParentFolders(*path))
            throw SystemError(error, std::strerror(error));
        writeFileSafely(*path, fsrs::parameterFileText(fitted), Replace::Allowed);
    } catch (const SystemError& e) {
        report(*path, e.what());
        return kRefused;
    }
    std::printf("\nKept in %s;\ndue, stats and versekit --review schedule by them from now on.\n",
                path->c_str());
    return std::fflush(stdout) == 0 ? kDone : kRefused;
}

}  // namespace

void setUpDue(CLI::App& app, Context& context) {
    auto r = std::make_shared<ReviewRequest>();
    auto* command = app.add_subcommand("due", "write the cards due for review today into one pack");
    addReviewOptions(command, *r);
    auto* output =
        command->add_option("-o,--output", r->output, "the pack to write (default: DUE.PAK)");
    command
        ->add_option("--direction", r->directions, "ref-to-verse, verse-to-ref or both (default)")
        ->check(CLI::IsMember({"ref-to-verse", "verse-to-ref", "both"}));
    command->add_option("--max", r->max, "at most N cards, the most urgent (default 120)")
        ->type_name("UINT:POSITIVE");
    auto* fold = command->add_flag("--fold", r->fold, kFoldHelp);
    auto* force = command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_flag("--count", r->count, "print only \"N due today\"; write no pack")
        ->excludes(output)
        ->excludes(fold)
        ->excludes(force);
    command->callback([r, output, &context] {
        r->outputGiven = output->count() > 0;
        context.status = runDue(*r);
    });
}

void setUpStats(CLI::App& app, Context& context) {
    auto r = std::make_shared<ReviewRequest>();
    auto* command =
        app.add_subcommand("stats", "the review so far and to come, each card with --cards");
    addReviewOptions(command, *r);
    command->add_flag("--cards", r->cards, "each card's grades, memory or boxes, next due day");
    command->callback([r, &context] { context.status = runStats(*r); });
}

void setUpFit(CLI::App& app, Context& context) {
    auto history = std::make_shared<std::string>();
    auto* command = app.add_subcommand("fit", "fit FSRS's parameters to your grade history");
    command->add_option("--history", *history, "the grade history to fit to");
    command->callback([history, &context] { context.status = runFit(*history); });
}

}  // namespace vk::packtool
