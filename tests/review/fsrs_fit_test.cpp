/*
 * Checks the fitting of FSRS's parameters to a review history, from the single prediction up to
 * the whole fit. A small history written out by hand fixes which reviews are predicted and how
 * predictions become a log loss and binned errors. Simulated histories then test the gradient
 * against numerical slopes, and the fit against the parameters the simulated learner was given.
 */
#include "review/fsrs_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulated_learner.h"

namespace vk::review::fsrs {
namespace {

using test::fsrsHistory;
using test::kLearnerParameters;

TEST(FsrsFit, PredictionsAreTheReviewsOnLaterDays) {
    // Only a review on a later day than the one before it is predicted. Card 0 gives two, on days
    // 12 and 20; its second answer on day 12 gives none. Card 1 has no review before its first,
    // and card 2 never moves to a later day.
    const std::vector<CardReviews> history = {
        {{10, Rating::Good}, {12, Rating::Again}, {12, Rating::Good}, {20, Rating::Good}},
        {{11, Rating::Again}},
        {{5, Rating::Good}, {5, Rating::Good}, {4, Rating::Again}},
    };
    const std::vector<Prediction> p = predictions(kDefaultParameters, history);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].card, 0u);
    EXPECT_EQ(p[0].review, 1u);
    EXPECT_FALSE(p[0].recalled);
    EXPECT_EQ(p[1].review, 3u);
    EXPECT_TRUE(p[1].recalled);

    const Model model;
    CardMemory memory;
    memory.review(model, 10, Rating::Good);
    EXPECT_DOUBLE_EQ(p[0].recall, memory.recallOn(model, 12));
    const Evaluation e = evaluate(p);
    EXPECT_EQ(e.predictions, 2u);
    EXPECT_NEAR(e.logLoss, (-std::log(1 - p[0].recall) - std::log(p[1].recall)) / 2, 1e-12);

    // Bins as FSRS's evaluation makes them: 2 days and 8 days since the review before, the
    // second with one lapse before it.
    EXPECT_EQ(p[0].elapsedBin, 248u);
    EXPECT_EQ(p[1].elapsedBin, 898u);
    EXPECT_EQ(p[0].lengthBin, 4u);
    EXPECT_EQ(p[1].lengthBin, 4u);
    EXPECT_EQ(p[0].lapseBin, 0u);
    EXPECT_EQ(p[1].lapseBin, 2u);
    // One bin each: the RMSE is their gaps, weighted.
    const double gap0 = p[0].recall;
    // A recalled review misses by what its prediction lacks to 1, a forgotten one by the
    // prediction itself. The weights 1 and 3 make the divisor 4.
    const double gap1 = 1 - p[1].recall;
    const std::vector<double> weights = {1, 3};
    EXPECT_NEAR(evaluate(p, weights).rmseBins, std::sqrt((gap0 * gap0 + 3 * gap1 * gap1) / 4),
                1e-12);
}

TEST(FsrsFit, GradientMatchesTheLossesSlope) {
    const std::vector<CardReviews> history = fsrsHistory(3000, 7);
    Parameters w = kDefaultParameters;
    w[7] = 0.01;  // away from the ranges' ends
    w[20] = 0.3;
    const LossGradient at = lossGradient(w, history);
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        // The step follows the parameter's size, but is at least 1e-6, so that a parameter near
        // zero still moves.
        const double h = 1e-4 * std::max(std::abs(w[i]), 0.01);
        Parameters up = w;
        Parameters down = w;
        up[i] += h;
        down[i] -= h;
        const double slope =
            (lossGradient(up, history).loss - lossGradient(down, history).loss) / (2 * h);
        EXPECT_NEAR(at.gradient[i], slope, 5e-3 * std::abs(slope) + 0.05) << "w" << i;
    }
}

TEST(FsrsFit, FitComesCloseToTheLearnersOwnParameters) {
    const std::vector<CardReviews> history = fsrsHistory(20000, 11);
    const Fit fit = fitParameters(history);
    const Evaluation truth = evaluate(kLearnerParameters, history);
    EXPECT_LT(fit.after.logLoss, fit.before.logLoss);
    EXPECT_LT(fit.after.rmseBins, fit.before.rmseBins);
    // The fit may lose at most 1 percent more than the learner's own parameters do on the same
    // history.
    EXPECT_LT(fit.after.logLoss, truth.logLoss * 1.01);
    EXPECT_EQ(fit.parameters, clipped(fit.parameters));
    // Binary grades: no first Hard or Easy, which keep their order between Again and Good.
    EXPECT_EQ(fit.parameters[3], kDefaultParameters[3]);
    EXPECT_GE(fit.parameters[1], fit.parameters[0]);
    EXPECT_LE(fit.parameters[1], fit.parameters[2]);
}

TEST(FsrsFit, TooShortAHistoryKeepsTheStart) {
    const std::vector<CardReviews> history = fsrsHistory(60, 3);
    const Fit fit = fitParameters(history);
    EXPECT_LT(fit.before.predictions, kMinPredictionsToFit);
    EXPECT_EQ(fit.parameters, kDefaultParameters);
    // Exact equality holds because before and after are measured with the same parameters.
    EXPECT_EQ(fit.after.logLoss, fit.before.logLoss);
    EXPECT_EQ(fitParameters({}).after.predictions, 0u);
}

}  // namespace
}  // namespace vk::review::fsrs
