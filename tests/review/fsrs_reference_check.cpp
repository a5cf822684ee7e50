// The C++ side of the checks against FSRS's reference implementations
// (fsrs_reference/reference_test.sh runs both sides):
//   replay EXPECTED          the sequences ts-fsrs scheduled, replayed: stability,
//                            difficulty, predicted recall and interval to 1e-6 relative
//   history OUT              the simulated learner's history of 10^5 reviews
//   fit HISTORY OURS         our fit of that history, and its time
//   compare HISTORY OURS THEIRS
//                            our fit against fsrs-rs's: log loss within 1 % of its, by our
//                            evaluation and by fsrs-rs's
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "review/fsrs.h"
#include "review/fsrs_fit.h"
#include "simulated_learner.h"

namespace {

using namespace vk::review::fsrs;

constexpr double kTolerance = 1e-6;
constexpr std::size_t kHistoryReviews = 100000;
constexpr std::uint64_t kHistorySeed = 2027;

// Equal values return 0 before any division, so two zeros count as agreement. When theirs is 0 and
// ours is not, the divisor becomes 1e-300: ours 1e-9 gives about 1e291, far over the tolerance.
double relative(double ours, double theirs) {
    if (ours == theirs) return 0;
    return std::abs(ours - theirs) / std::max(std::abs(theirs), 1e-300);
}

// The largest relative difference of one quantity, and where it was.
struct Worst {
    explicit Worst(const char* quantity) : name(quantity) {}

    // Only the pointer is kept, so the text must outlive this object; replayCheck passes string
    // literals.
    const char* name;
    double error = 0;
    std::string where;
    // The number of comparisons over the tolerance. This decides the verdict, while error and
    // where serve the report.
    std::size_t over = 0;

    // Counts each difference over the tolerance but prints only the first five, so a systematic
    // error doesn't flood the output. The place is kept only for an error above the largest so
    // far: the earliest of equal errors stays, and where remains empty while all values match
    // exactly.
    void note(double ours, double theirs, const std::string& at) {
        const double e = relative(ours, theirs);
        if (e > kTolerance) {
            if (over < 5)
                std::printf("  %s differs at %s: ours %.17g, ts-fsrs %.17g\n", name, at.c_str(),
                            ours, theirs);
            ++over;
        }
        if (e > error) {
            error = e;
            where = at;
        }
    }
};

// Reads on from where the stream stands, after the kind letter. Values missing from a short line
// end up as 0; the overload for a vector refuses a wrong count instead.
Parameters readParameters(std::istringstream& in) {
    Parameters w{};
    for (double& v : w) in >> v;
    return w;
}

int replayCheck(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::printf("cannot read %s\n", path);
        return 1;
    }
    // The index of a model here is the order of its w line. The pointer model points into this
    // vector, so the w lines must come before the s line that uses them: a later emplace_back may
    // move the models.
    std::vector<Model> models;
    Worst stability("stability");
    Worst difficulty("difficulty");
    Worst recall("recall");
    Worst interval("interval");
    Worst elapsed("elapsed days");
    std::size_t sequences = 0;
    std::size_t reviews = 0;
    // Set by an s line. The r and q lines dereference it, so each needs an s line somewhere before
    // it.
    const Model* model = nullptr;
    double retention = 0;
    CardMemory memory;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // A blank line leaves this 0, which matches no branch, so the line is skipped.
        char kind = 0;
        fields >> kind;
        // Built before the line is acted on: the first review of the first sequence is "sequence 1
        // review 0", and a q line after it says "review 1".
        const std::string at =
            "sequence " + std::to_string(sequences) + " review " + std::to_string(memory.reviews());
        if (kind == 'w') {
            models.emplace_back(readParameters(fields));
        } else if (kind == 's') {
            std::size_t set = 0;
            fields >> set >> retention;
            // at() throws for a set that no w line gave, rather than replaying with a wrong model.
            model = &models.at(set);
            // A fresh memory makes the next r line a first review, with nothing carried over from
            // the sequence before.
            memory = CardMemory{};
            ++sequences;
        } else if (kind == 'r') {
            std::int64_t day = 0;
            int rating = 0;
            double days = 0, s = 0, d = 0, r = 0, next = 0;
            fields >> day >> rating >> days >> s >> d >> r >> next;
            // A first review has no earlier day to count from, and recallOn gives 0 for a card
            // never reviewed, so the expected values for it are set here: 0 days elapsed and a
            // recall of 1.
            const bool first = !memory.reviewed();
            elapsed.note(first ? 0.0 : static_cast<double>(elapsedDays(memory.lastDay(), day)),
                         days, at);
            recall.note(first ? 1.0 : memory.recallOn(*model, day), r, at);
            // Elapsed days and recall are compared before this call because it moves the last day
            // and the state; stability, difficulty and interval are compared after it because they
            // are its results.
            memory.review(*model, day, static_cast<Rating>(rating));
            stability.note(memory.state().stability, s, at);
            difficulty.note(memory.state().difficulty, d, at);
            interval.note(static_cast<double>(memory.intervalDays(*model, retention)), next, at);
            ++reviews;
        } else if (kind == 'q') {
            // Days after the last review, not a day number. Asking for the recall leaves the
            // memory as it is, so several q lines may follow one review.
            std::int64_t later = 0;
            double r = 0;
            fields >> later >> r;
            recall.note(memory.recallOn(*model, memory.lastDay() + later), r, at + " (later)");
        }
    }
    std::printf("%zu sequences, %zu reviews replayed against ts-fsrs (%zu parameter sets)\n",
                sequences, reviews, models.size());
    // A file without a single sequence has shown nothing and must not pass.
    bool agree = sequences > 0;
    for (const Worst* w : {&stability, &difficulty, &recall, &interval, &elapsed}) {
        std::printf("  %-12s largest relative difference %.3g%s%s, %zu over %.0e\n", w->name,
                    w->error, w->where.empty() ? "" : " at ", w->where.c_str(), w->over,
                    kTolerance);
        agree = agree && w->over == 0;
    }
    std::printf(agree ? "the replay agrees with ts-fsrs\n" : "the replay DIFFERS from ts-fsrs\n");
    return agree ? 0 : 1;
}

int writeHistory(const char* path) {
    std::ofstream out(path);
    vk::test::writeHistory(out, vk::test::fsrsHistory(kHistoryReviews, kHistorySeed));
    // A file that could not be opened leaves the stream failed, so that is reported here too.
    return out ? 0 : 1;
}

// A file of `key value...` lines.
std::map<std::string, std::vector<double>> readValues(const char* path) {
    // A repeated key adds to its earlier values, and a line's values end at the first word that is
    // not a number. An unreadable file gives an empty map, which compareFits then refuses by its
    // counts.
    std::map<std::string, std::vector<double>> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        for (double v; fields >> v;) values[key].push_back(v);
    }
    return values;
}

// Checks the count before copying, so w is untouched when this returns false.
bool readParameters(const std::vector<double>& values, Parameters& w) {
    if (values.size() != kParameterCount) return false;
    std::copy(values.begin(), values.end(), w.begin());
    return true;
}

std::vector<CardReviews> readHistory(const char* path) {
    std::ifstream in(path);
    return vk::test::readHistory(in);
}

int fitOurs(const char* historyPath, const char* oursPath) {
    const std::vector<CardReviews> history = readHistory(historyPath);
    // Started after the history is read, so the time covers the fit alone. The steady clock is not
    // moved by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    const Fit fit = fitParameters(history);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ofstream out(oursPath);
    // Seventeen significant digits bring a double back exactly, so whoever reads the file
    // evaluates the very parameters fitted here.
    out.precision(17);
    out << "seconds " << seconds << '\n';
    // compareFits reads back the seconds and ours lines; for the learner it uses
    // kLearnerParameters directly.
    for (const auto& [name, w] :
         {std::pair{"ours", fit.parameters}, std::pair{"learner", vk::test::kLearnerParameters}}) {
        out << name;
        for (double v : w) out << ' ' << v;
        out << '\n';
    }
    std::printf("ours: %zu predictions fitted in %.3f s\n", fit.before.predictions, seconds);
    return out ? 0 : 1;
}

int compareFits(const char* historyPath, const char* oursPath, const char* theirsPath) {
    const std::vector<CardReviews> history = readHistory(historyPath);
    auto ours = readValues(oursPath);
    auto theirs = readValues(theirsPath);
    Parameters ourParameters{};
    Parameters theirParameters{};
    // Looking up a missing key inserts an empty vector, so absent lines fail these counts instead
    // of throwing. Past this check the indexes [0] and [1] below are in range.
    if (!readParameters(ours["ours"], ourParameters) || ours["seconds"].size() != 1 ||
        !readParameters(theirs["theirs"], theirParameters) || theirs["seconds"].size() != 1 ||
        theirs["evaluate_ours"].size() != 2 || theirs["evaluate_theirs"].size() != 2 ||
        theirs["evaluate_defaults"].size() != 2 || theirs["evaluate_learner"].size() != 2) {
        std::printf("%s or %s is not a fit\n", oursPath, theirsPath);
        return 1;
    }
    struct Row {
        const char* name;
        Parameters w;
        // The key of fsrs-rs's evaluation of these same parameters: its log loss, then its RMSE.
        const char* key;
        Evaluation e;
    };
    // The order matters: the checks below take the defaults as rows[0], fsrs-rs as rows[1] and
    // ours as rows[2].
    std::vector<Row> rows = {{"defaults", kDefaultParameters, "evaluate_defaults", {}},
                             {"fsrs-rs", theirParameters, "evaluate_theirs", {}},
                             {"ours", ourParameters, "evaluate_ours", {}},
                             {"learner", vk::test::kLearnerParameters, "evaluate_learner", {}}};
    for (Row& row : rows) row.e = evaluate(row.w, history);
    std::size_t reviews = 0;
    for (const CardReviews& card : history) reviews += card.size();
    std::printf("%zu reviews of %zu cards, %zu predictions\n", reviews, history.size(),
                rows[0].e.predictions);
    // A ratio above 1 means ours was slower. The times are only reported and don't affect the
    // result.
    std::printf("fit: ours %.3f s, fsrs-rs %.3f s (ratio %.2f)\n", ours["seconds"][0],
                theirs["seconds"][0], ours["seconds"][0] / theirs["seconds"][0]);
    std::printf("%-9s %10s %11s   %s\n", "", "log loss", "RMSE(bins)",
                "fsrs-rs's evaluation (recency-weighted, outliers out)");
    for (const Row& row : rows)
        std::printf("%-9s %10.5f %11.5f   %.5f %.5f\n", row.name, row.e.logLoss, row.e.rmseBins,
                    theirs[row.key][0], theirs[row.key][1]);
    for (const Row& row : rows) {
        std::printf("  %-8s", row.name);
        for (double v : row.w) std::printf(" %.4g", v);
        std::printf("\n");
    }
    bool pass = true;
    // One-sided: a loss of theirs of 0.300 allows ours up to 0.303, and a lower one passes however
    // far it lies. A failure is noted without returning, so both evaluations get reported.
    const auto within = [&](double ourLoss, double theirLoss, const char* by) {
        if (ourLoss <= theirLoss * 1.01) return;
        std::printf("our fit's log loss %.5f is more than 1 %% above fsrs-rs's %.5f by %s\n",
                    ourLoss, theirLoss, by);
        pass = false;
    };
    // Each call compares two losses from the same evaluator, as fsrs-rs's weighs and filters the
    // reviews differently and its figures can't be set against ours.
    within(rows[2].e.logLoss, rows[1].e.logLoss, "our evaluation");
    within(theirs["evaluate_ours"][0], theirs["evaluate_theirs"][0], "fsrs-rs's evaluation");
    // Being close to fsrs-rs is not enough: a loss merely equal to the defaults' fails as well.
    if (rows[2].e.logLoss >= rows[0].e.logLoss) {
        std::printf("our fit did not improve on the defaults\n");
        pass = false;
    }
    // Either string is used as the format, so its percent sign must be doubled.
    std::printf(pass ? "our fit is within 1 %% of fsrs-rs's\n" : "the fit check FAILED\n");
    return pass ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "replay" && argc == 3) return replayCheck(argv[2]);
    if (mode == "history" && argc == 3) return writeHistory(argv[2]);
    if (mode == "fit" && argc == 4) return fitOurs(argv[2], argv[3]);
    if (mode == "compare" && argc == 5) return compareFits(argv[2], argv[3], argv[4]);
    std::fprintf(stderr,
                 "usage: %s replay EXPECTED | history OUT | fit HISTORY OURS | compare HISTORY "
                 "OURS THEIRS\n",
                 argc > 0 ? argv[0] : "vk_fsrs_reference");
    // Distinct from the 1 of a failed check, so a script can tell a wrong call from a
    // disagreement.
    return 2;
}
