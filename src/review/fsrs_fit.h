#pragma once
// FSRS's parameters fitted to a user's own history, as FSRS's optimiser fits them: the log loss
// of the recall each review was predicted to have, minimised by Adam over batches of cards,
// with the parameters kept in their ranges and drawn gently towards where they started.
//
// A review predicts when it comes a day or more after the one before it in the same card and
// direction: the state before it gives its predicted recall, and the answer is recalled (Good
// or Hard) or not (Again). The first review of a card, and reviews on the day of the one
// before, move the state but predict nothing: the forgetting curve says nothing of them.
// Pure.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "review/fsrs.h"

namespace vk::review::fsrs {

// One review's prediction. Its bin groups it, as FSRS's evaluation does, with reviews of about
// as many days since the one before, as many reviews and as many lapses before.
struct Prediction {
    std::size_t card = 0;    // index in the history
    std::size_t review = 0;  // index among the card's reviews
    double recall = 0;
    bool recalled = false;
    std::uint32_t elapsedBin = 0;
    std::uint32_t lengthBin = 0;
    std::uint32_t lapseBin = 0;
};

std::vector<Prediction> predictions(const Parameters& w, std::span<const CardReviews> history);

struct Evaluation {
    double logLoss = 0;   // mean binary cross-entropy, recall held within [1e-7, 1 - 1e-7]
    double rmseBins = 0;  // FSRS's RMSE over bins: each bin's mean predicted against its mean
                          // actual recall, weighted by the bin's weight
    std::size_t predictions = 0;
};

// Each prediction weighs `weights[i]`, or 1 where no weights are given.
Evaluation evaluate(std::span<const Prediction> predictions, std::span<const double> weights = {});
Evaluation evaluate(const Parameters& w, std::span<const CardReviews> history);

// The summed loss over the history's predictions and its gradient by each parameter, through
// the same formulas the schedule runs.
struct LossGradient {
    double loss = 0;
    std::array<double, kParameterCount> gradient{};
};
LossGradient lossGradient(const Parameters& w, std::span<const CardReviews> history);

struct FitOptions {
    int epochs = 5;
    std::size_t batchSize = 512;  // predictions per batch, in whole cards
    double learningRate = 4e-2;   // Adam's, annealed along a cosine to 0
    // How strongly the parameters are drawn towards the start, in units of each parameter's
    // spread across the benchmark's collections; its weight against the loss falls as the
    // history grows.
    double pull = 1.0;
    std::uint64_t seed = 2023;  // the order of the batches
};

// With fewer predictions the fit keeps the start's parameters.
inline constexpr std::size_t kMinPredictionsToFit = 64;

// The predictions a user's history must hold before versekit-pack fit fits it. Fitted to a
// simulated learner's first answers and measured on 50,000 others, fits of about 220
// predictions did worse than the defaults in 3 histories of 24, of about 280 and 335 in 1 of
// 24, of about 390, 640 and 1,150 in none of 8.
inline constexpr std::size_t kPredictionsForAFit = 400;

struct Fit {
    Parameters parameters{};
    Evaluation before;  // of the start's parameters
    Evaluation after;
};

Fit fitParameters(std::span<const CardReviews> history, const FitOptions& options = {},
                  const Parameters& start = kDefaultParameters);

}  // namespace vk::review::fsrs
