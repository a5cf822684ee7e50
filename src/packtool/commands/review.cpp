// due and stats: spaced review from the grade history the program keeps.
#include <langinfo.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <unordered_map>

#include "packtool/cli_values.h"
#include "packtool/commands/commands.h"
#include "packtool/schedule.h"
#include "platform/cp437.h"
#include "platform/grade_history.h"
#include "platform/history_file.h"

namespace vk::packtool {
namespace {

// The local day of a moment, as days since 1970-01-01.
std::int64_t localDay(std::time_t time) {
    std::tm parts{};
    localtime_r(&time, &parts);
    return daysFromCivil(parts.tm_year + 1900, static_cast<unsigned>(parts.tm_mon + 1),
                         static_cast<unsigned>(parts.tm_mday));
}

struct ReviewRequest {
    std::vector<std::string> packs;
    std::string output = "DUE.PAK";
    std::string date;
    std::string directions = "both";
    std::string max = std::to_string(kDrillCapacity);
    std::string history;
    bool force = false;
};

// The grades of the history the program keeps, or of the file given; nothing after a
// report. A missing history of the program's own means no grades yet.
std::optional<std::vector<GradeEvent>> readGrades(const std::string& given) {
    std::string name = given;
    if (name.empty()) {
        const auto path = historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
        if (!path) return std::vector<GradeEvent>{};
        name = *path;
    }
    std::string text;
    gFileInHand = name;
    try {
        text = name == kStandardStream ? readStandardInput() : readWholeFile(name);
    } catch (const SystemError& e) {
        if (given.empty() && e.error() == ENOENT) return std::vector<GradeEvent>{};
        report(name, e.what());
        return std::nullopt;
    }
    HistoryText history = readHistory(text);
    for (std::size_t line : history.damagedLines)
        report(name, static_cast<int>(line), 0, "damaged history line skipped");
    return std::move(history.events);
}

// The cards of the packs given, each distinct record once, in pack order; records are
// whole (a partial last one filled out with spaces, as the program reads it).
std::optional<std::vector<std::string>> distinctRecords(const std::vector<std::string>& packs) {
    std::vector<std::string> records;
    std::set<std::string> seen;
    for (const std::string& pack : packs) {
        const bool read = readPackPieces(pack, [&](std::string_view piece) {
            for (std::string& record : recordsOf(piece))
                if (seen.insert(record).second) records.push_back(std::move(record));
        });
        if (!read) return std::nullopt;
    }
    return records;
}

std::int64_t reviewDay(const std::string& date) {
    if (date.empty()) return localDay(std::time(nullptr));
    const auto day = parseDay(date);
    if (!day) throw UsageError{"--date " + date + ": not a date as YYYY-MM-DD"};
    return *day;
}

// Standard input can be read once: as a pack or as the history, not both.
void refuseTwoStandardInputs(const ReviewRequest& r) {
    if (r.history == kStandardStream &&
        std::find(r.packs.begin(), r.packs.end(), kStandardStream) != r.packs.end())
        throw UsageError{"standard input can be a pack or the history, not both"};
}

// What due and stats work on: the day, the distinct cards of the packs and their grades.
struct Review {
    std::int64_t today = 0;
    std::vector<std::string> records;
    std::vector<GradeEvent> grades;
    std::unordered_map<std::uint64_t, CardHistory> histories;

    CardHistory historyOf(const std::string& record) const {
        const auto found = histories.find(cardFingerprint(record));
        return found == histories.end() ? CardHistory{} : found->second;
    }
};

// Nothing after a report.
std::optional<Review> loadReview(const ReviewRequest& r) {
    refuseTwoStandardInputs(r);
    Review review;
    review.today = reviewDay(r.date);
    auto records = distinctRecords(r.packs);
    if (!records) return std::nullopt;
    auto grades = readGrades(r.history);
    if (!grades) return std::nullopt;
    review.records = std::move(*records);
    review.grades = std::move(*grades);
    review.histories = historiesUpTo(review.grades, review.today, localDay);
    return review;
}

int runDue(const ReviewRequest& r) {
    const auto max = parseCount(r.max);
    if (!max) throw UsageError{"--max must be a whole number from 1"};
    const Directions directions = r.directions == "ref-to-verse"   ? Directions::ReferenceToVerse
                                  : r.directions == "verse-to-ref" ? Directions::VerseToReference
                                                                   : Directions::Both;
    const auto review = loadReview(r);
    if (!review) return kRefused;
    const std::vector<std::string>& records = review->records;
    std::vector<Dueness> dueness;
    for (const std::string& record : records)
        dueness.push_back(dueOn(review->historyOf(record), directions, review->today));
    const auto due = static_cast<std::size_t>(
        std::count_if(dueness.begin(), dueness.end(), [](const Dueness& d) { return d.due; }));
    std::string summary =
        std::to_string(due) + " of " + std::to_string(records.size()) + " cards due";
    const bool packToStandardOutput = r.output == kStandardStream;
    if (due == 0) {
        std::fprintf(packToStandardOutput ? stderr : stdout, "%s\n", summary.c_str());
        return kDone;
    }
    const std::vector<std::size_t> chosen = mostOverdue(dueness, max->value);
    if (chosen.size() < due) summary += ", " + std::to_string(chosen.size()) + " written";
    Output out(r.output, r.force);
    if (!out.claim()) return kRefused;
    std::string bytes;
    for (std::size_t i : chosen) bytes += records[i];
    if (!out.write(bytes)) return kRefused;
    warnAboutCapacity(out.name(), chosen.size());
    // A pack written to standard output keeps it for itself.
    std::fprintf(packToStandardOutput ? stderr : stdout, "%s\n", summary.c_str());
    return kDone;
}

bool utf8Locale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && std::string(codeset) == "UTF-8";
}

int runStats(const ReviewRequest& r) {
    const auto review = loadReview(r);
    if (!review) return kRefused;
    std::vector<StatsRow> rows;
    std::set<std::uint64_t> fingerprints;
    for (const std::string& record : review->records) {
        fingerprints.insert(cardFingerprint(record));
        rows.push_back({cp437::toUtf8(trimmedRight(record.substr(0, kReferenceWidth))),
                        review->historyOf(record)});
    }
    // The chart counts the grades of these cards only.
    std::vector<GradeEvent> theirs;
    for (const GradeEvent& e : review->grades)
        if (fingerprints.count(e.fingerprint)) theirs.push_back(e);
    std::string out = statsTable(rows, review->today) + "\n" +
                      dailyChart(theirs, review->today, utf8Locale(), localDay);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? kDone : kRefused;
}

// due and stats read the same packs and history, as on the same day.
void addReviewOptions(CLI::App* command, ReviewRequest& r) {
    command->add_option("packs", r.packs, "the packs to review")->required();
    command->add_option("--date", r.date, "as on this day (YYYY-MM-DD; default today)");
    command->add_option("--history", r.history, "the grade history to read");
}

}  // namespace

void setUpDue(CLI::App& app, Context& context) {
    auto r = std::make_shared<ReviewRequest>();
    auto* command = app.add_subcommand("due", "write the cards due for review today into one pack");
    addReviewOptions(command, *r);
    command->add_option("-o,--output", r->output, "the pack to write (default: DUE.PAK)");
    command
        ->add_option("--direction", r->directions, "ref-to-verse, verse-to-ref or both (default)")
        ->check(CLI::IsMember({"ref-to-verse", "verse-to-ref", "both"}));
    // Read as text, so that a wrong number is refused in our own words.
    command->add_option("--max", r->max, "at most N cards, the most overdue (default 120)")
        ->type_name("UINT:POSITIVE");
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->callback([r, &context] { context.status = runDue(*r); });
}

void setUpStats(CLI::App& app, Context& context) {
    auto r = std::make_shared<ReviewRequest>();
    auto* command =
        app.add_subcommand("stats", "each card's grades and boxes, and the last 30 days");
    addReviewOptions(command, *r);
    command->callback([r, &context] { context.status = runStats(*r); });
}

}  // namespace vk::packtool
