// FSRS's fit and its schedule:
// - the fit of a simulated learner's 100,000 reviews, against fsrs-rs (FSRS's own optimiser,
//   through its Node binding) fitting the same history in the same run, alternately (budget
//   2x; fsrs-rs's time is its fit alone, timed inside node, the history already in its items);
//   and `versekit-pack fit` of the same answers as a grade history file, the whole process
//   (the history read, the fit, the parameters written beside it), against the same
//   fsrs-rs fit (budget 2x);
// - a simulated learner, whose recall follows FSRS's own model with other parameters than
//   the defaults, asked 1,000 cards (20 new a day) for five years by Leitner boxes of 1, 2, 4,
//   8, 16 and 32 days, by FSRS with its defaults, by FSRS with parameters fitted to the
//   learner's answers so far (every 90 days), and by FSRS with the learner's own parameters:
//   reviews per card and the retention each achieves.
// Prints medians, ratios and the table; exits 1 when the fit is over budget or fsrs-rs
// cannot be run (its npm packages are installed into the build, as the tests install them).
// Usage: vk_fsrs_bench [--runs N]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/grade_history.h"
#include "review/fsrs.h"
#include "review/fsrs_fit.h"
#include "simulated_learner.h"

namespace {

namespace fs = std::filesystem;
namespace fsrs = vk::review::fsrs;
using fsrs::CardMemory;
using fsrs::CardReviews;
using fsrs::Model;
using fsrs::Parameters;
using fsrs::Rating;

constexpr std::size_t kFitAnswers = 100000;
constexpr std::uint64_t kSeed = 2027;
constexpr double kFitBudget = 2.0;
constexpr double kRetention = 0.9;
constexpr std::int64_t kRefitDays = 90;
constexpr std::int64_t kYear = 365;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// fsrs-rs's fit of the history, by the tests' script: its seconds, or a negative number.
double fsrsRsSeconds(const fs::path& folder) {
    const std::string command = "node " + quoted(fs::path(FSRS_REFERENCE_DIR) / "fsrs_rs_fit.mjs") +
                                " " + quoted(FSRS_NPM_DIR) + " " + quoted(folder / "history.txt") +
                                " " + quoted(folder / "ours.txt") + " " +
                                quoted(folder / "theirs.txt") + " >/dev/null";
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream in(folder / "theirs.txt");
    std::string key;
    double seconds = -1;
    while (in >> key) {
        if (key == "seconds") in >> seconds;
        in.ignore(1 << 20, '\n');
    }
    return seconds;
}

// versekit-pack fit of the grade history in `folder`, the whole process: its seconds, or a
// negative number.
double commandSeconds(const fs::path& folder) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        ::dup2(::open("/dev/null", O_WRONLY), 1);
        const std::string history = (folder / "history.tsv").string();
        ::execl(VERSEKIT_PACK_BINARY, VERSEKIT_PACK_BINARY, "fit", "--history", history.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

bool fitBench(int runs, const fs::path& folder) {
    const std::string install =
        quoted(fs::path(FSRS_REFERENCE_DIR) / "install.sh") + " " + quoted(FSRS_NPM_DIR);
    if (std::system(install.c_str()) != 0) {
        std::printf("fsrs-rs cannot be run: the fit's budget is not checked\n");
        return false;
    }
    const std::vector<CardReviews> history = vk::test::fsrsHistory(kFitAnswers, kSeed);
    {
        std::ofstream out(folder / "history.txt");
        vk::test::writeHistory(out, history);
        std::ofstream(folder / "history.tsv", std::ios::binary)
            << vk::test::gradeHistoryText(history, vk::daysFromCivil(2024, 1, 1));
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ratios;
    std::vector<double> command;
    std::vector<double> commandRatios;
    fsrs::Fit fit;
    for (int run = 0; run < runs; ++run) {
        const auto started = std::chrono::steady_clock::now();
        fit = fsrs::fitParameters(history);
        ours.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        std::ofstream out(folder / "ours.txt");
        out.precision(17);
        out << "ours";
        for (double v : fit.parameters) out << ' ' << v;
        out << '\n';
        out.close();
        const double seconds = fsrsRsSeconds(folder);
        if (seconds <= 0) {
            std::printf("fsrs-rs's fit failed\n");
            return false;
        }
        theirs.push_back(seconds);
        ratios.push_back(ours.back() / seconds);
        fs::remove_all(folder / "state");  // each fit against the defaults, as the first is
        command.push_back(commandSeconds(folder));
        if (command.back() <= 0) {
            std::printf("versekit-pack fit failed\n");
            return false;
        }
        commandRatios.push_back(command.back() / seconds);
    }
    std::printf("Fit of %zu answers (%zu predictions), %d runs each, alternately:\n", kFitAnswers,
                fit.before.predictions, runs);
    std::printf("  ours %.3f s, fsrs-rs %.3f s: ratio %.2f (budget %.1f)%s\n", median(ours),
                median(theirs), median(ratios), kFitBudget,
                median(ratios) > kFitBudget ? "  OVER BUDGET" : "");
    std::printf("  log loss %.4f -> %.4f, RMSE (bins) %.4f -> %.4f\n", fit.before.logLoss,
                fit.after.logLoss, fit.before.rmseBins, fit.after.rmseBins);
    std::printf(
        "  versekit-pack fit of them as a grade history, the whole process: %.3f s, ratio %.2f "
        "(budget %.1f)%s\n",
        median(command), median(commandRatios), kFitBudget,
        median(commandRatios) > kFitBudget ? "  OVER BUDGET" : "");
    return median(ratios) <= kFitBudget && median(commandRatios) <= kFitBudget;
}

// Leitner's boxes as the review keeps them: a due card recalled goes one box up, a missed one
// back to the first; relearning the same day leaves the box.
class LeitnerBoxes : public vk::test::Schedule {
  public:
    void answered(std::size_t card, std::int64_t day, const CardReviews& answers) override {
        if (card >= box_.size()) {
            box_.resize(card + 1, 1);
            due_.resize(card + 1);
        }
        std::size_t asked = answers.size();
        while (asked > 0 && answers[asked - 1].day == day) --asked;
        box_[card] = answers[asked].rating == Rating::Again ? 1 : std::min(box_[card] + 1, 6);
        due_[card] = day + (std::int64_t{1} << (box_[card] - 1));
    }
    std::int64_t dueDay(std::size_t card) const override { return due_[card]; }

  private:
    std::vector<int> box_;
    std::vector<std::int64_t> due_;
};

// FSRS at the review's retention, with fixed parameters or refitted every kRefitDays.
class FsrsSchedule : public vk::test::Schedule {
  public:
    FsrsSchedule(const Parameters& w, bool refit) : model_(w), refit_(refit) {}

    void startDay(std::int64_t day, const std::vector<CardReviews>& history) override {
        if (!refit_ || day == 0 || day % kRefitDays != 0) return;
        const fsrs::Fit fit = fsrs::fitParameters(history);
        if (fit.parameters == model_.parameters()) return;
        model_ = Model(fit.parameters);
        ++fits_;
        lastFit_ = fit;
        for (std::size_t c = 0; c < history.size(); ++c)
            memories_[c] = fsrs::replay(model_, history[c]);
    }
    void answered(std::size_t card, std::int64_t, const CardReviews& answers) override {
        if (card >= memories_.size()) memories_.resize(card + 1);
        CardMemory& memory = memories_[card];
        for (std::size_t i = static_cast<std::size_t>(memory.reviews()); i < answers.size(); ++i)
            memory.review(model_, answers[i].day, answers[i].rating);
    }
    std::int64_t dueDay(std::size_t card) const override {
        return *memories_[card].dueDay(model_, kRetention);
    }
    int fits() const { return fits_; }
    const fsrs::Fit& lastFit() const { return lastFit_; }

  private:
    Model model_;
    bool refit_;
    int fits_ = 0;
    fsrs::Fit lastFit_;
    std::vector<CardMemory> memories_;
};

void scheduleRow(const char* name, vk::test::Schedule& schedule) {
    vk::test::SimulatedLearner learner(vk::test::kLearnerParameters, kSeed);
    const vk::test::SimulationOptions options;  // 1,000 cards, 20 a day, five years
    const auto started = std::chrono::steady_clock::now();
    const vk::test::SimulationResult result = vk::test::simulate(learner, options, schedule);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cards = static_cast<double>(result.history.size());
    std::size_t lastYear = 0;
    for (const CardReviews& card : result.history)
        for (const fsrs::Review& r : card)
            if (r.day >= options.days - kYear) ++lastYear;
    std::printf("  %-22s %9.1f %10.1f %10.1f %12.1f %% %10.1f %% %7.2f s\n", name,
                static_cast<double>(result.reviews) / cards,
                static_cast<double>(result.reviews + result.relearning) / cards + 1.0,
                static_cast<double>(lastYear) / cards,
                100.0 * static_cast<double>(result.recalled) / static_cast<double>(result.reviews),
                100.0 * result.meanRecall, seconds);
}

void simulationBench() {
    std::printf(
        "\nFive years, 1,000 cards begun 20 a day, a learner of other parameters than FSRS's "
        "defaults (FSRS at retention %.2f):\n",
        kRetention);
    std::printf("  %-22s %9s %10s %10s %14s %12s %9s\n", "schedule", "reviews", "answers",
                "last year", "recalled", "mean recall", "time");
    std::printf("  %-22s %9s %10s %10s %14s %12s\n", "", "per card", "per card", "per card",
                "at reviews", "every day");
    LeitnerBoxes leitner;
    scheduleRow("Leitner 1-32 days", leitner);
    FsrsSchedule defaults(fsrs::kDefaultParameters, false);
    scheduleRow("FSRS, defaults", defaults);
    FsrsSchedule fitted(fsrs::kDefaultParameters, true);
    scheduleRow("FSRS, fitted", fitted);
    FsrsSchedule own(vk::test::kLearnerParameters, false);
    scheduleRow("FSRS, learner's own", own);
    std::printf(
        "  reviews: answers on the days asked, after the first; answers: every answer, the "
        "first and relearning included\n");
    std::printf("  fitted %d times; last fit: log loss %.4f -> %.4f, RMSE (bins) %.4f -> %.4f\n",
                fitted.fits(), fitted.lastFit().before.logLoss, fitted.lastFit().after.logLoss,
                fitted.lastFit().before.rmseBins, fitted.lastFit().after.rmseBins);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    const fs::path folder =
        fs::temp_directory_path() / ("vk_fsrs_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const bool withinBudget = fitBench(runs, folder);
    fs::remove_all(folder);
    simulationBench();
    return withinBudget ? 0 : 1;
}
