/*
 * Fits the FSRS-6 parameters to a review history and measures how well a set of parameters
 * predicts it. The fit flattens the history into cards, groups them into batches and replays each
 * batch through the templates in step:: with Dual numbers, so one pass yields both loss and
 * gradient. Adam then moves the parameters, which are clipped after each step. Evaluation takes a
 * separate path: it replays the history through Model and CardMemory in plain doubles and bins the
 * predictions. That path scores the start, the end of each epoch and the final result, so the
 * choice of the best epoch never rests on batch losses.
 */
#include "review/fsrs_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>

#include "platform/math_library.h"

namespace vk::review::fsrs {
namespace {

// A number with its derivatives by each parameter: the loss's gradient in one pass over the
// history, through exactly the formulas the schedule runs.
struct Dual {
    double v = 0;
    // Zero by default, so a Dual made from a plain double counts as a constant that depends on no
    // parameter.
    std::array<double, kParameterCount> g{};

    Dual() = default;
    Dual(double value) : v(value) {}  // NOLINT: a constant, mixed in freely
};

Dual operator-(const Dual& a) {
    Dual r(-a.v);
    for (std::size_t i = 0; i < kParameterCount; ++i) r.g[i] = -a.g[i];
    return r;
}
Dual operator+(const Dual& a, const Dual& b) {
    Dual r(a.v + b.v);
    for (std::size_t i = 0; i < kParameterCount; ++i) r.g[i] = a.g[i] + b.g[i];
    return r;
}
Dual operator-(const Dual& a, const Dual& b) {
    Dual r(a.v - b.v);
    for (std::size_t i = 0; i < kParameterCount; ++i) r.g[i] = a.g[i] - b.g[i];
    return r;
}
Dual operator*(const Dual& a, const Dual& b) {
    Dual r(a.v * b.v);
    for (std::size_t i = 0; i < kParameterCount; ++i) r.g[i] = a.g[i] * b.v + b.g[i] * a.v;
    return r;
}
Dual operator/(const Dual& a, const Dual& b) {
    Dual r(a.v / b.v);
    const double inverse = 1.0 / b.v;
    // The quotient rule written with the quotient already found: (a' - r b') / b. With a = 6, b =
    // 3 and both slopes 1, r is 2 and the slope is (1 - 2) / 3 = -1/3.
    for (std::size_t i = 0; i < kParameterCount; ++i) r.g[i] = (a.g[i] - r.v * b.g[i]) * inverse;
    return r;
}
Dual operator+(const Dual& a, double b) {
    Dual r = a;
    r.v += b;
    return r;
}
Dual operator+(double a, const Dual& b) {
    return b + a;
}
Dual operator-(const Dual& a, double b) {
    return a + -b;
}
Dual operator-(double a, const Dual& b) {
    return -b + a;
}
Dual operator*(const Dual& a, double b) {
    Dual r(a.v * b);
    for (std::size_t i = 0; i < kParameterCount; ++i) r.g[i] = a.g[i] * b;
    return r;
}
Dual operator*(double a, const Dual& b) {
    return b * a;
}
Dual operator/(const Dual& a, double b) {
    return a * (1.0 / b);
}
Dual operator/(double a, const Dual& b) {
    Dual r(a / b.v);
    // The slope of a / b by b is -a / b², which is -r.v / b.v since r.v already holds a / b.
    const double scale = -r.v / b.v;
    for (std::size_t i = 0; i < kParameterCount; ++i) r.g[i] = b.g[i] * scale;
    return r;
}

// With the derivative of its argument times `slope`.
Dual chained(double value, const Dual& a, double slope) {
    Dual r(value);
    for (std::size_t i = 0; i < kParameterCount; ++i) r.g[i] = a.g[i] * slope;
    return r;
}

// The step templates compare numbers through this value alone. Where clampTo returns a bound, it
// builds a fresh T from it, so a clamped result has a zero gradient.
[[maybe_unused]] double valueOf(const Dual& a) {
    return a.v;
}
// The schedule keeps values to 8 decimals; the slope is the curve's own.
[[maybe_unused]] Dual roundTo8(const Dual& a) {
    // Rounding is a staircase, flat almost everywhere; its true slope of 0 would wipe out the
    // gradient, so the argument's is passed on unchanged.
    Dual r = a;
    r.v = step::roundTo8(a.v);
    return r;
}
[[maybe_unused]] Dual exp(const Dual& a) {
    const double e = math::exp(a.v);
    return chained(e, a, e);
}
[[maybe_unused]] Dual log(const Dual& a) {
    return chained(math::log(a.v), a, 1.0 / a.v);
}
[[maybe_unused]] Dual pow(const Dual& base, const Dual& power) {
    const double p = math::pow(base.v, power.v);
    // Both slopes need a base above 0, as one divides by it and the other takes its logarithm. For
    // 2 to the power 3, p is 8, byBase is 8 * 3 / 2 = 12 and byPower is 8 ln 2, about 5.55.
    const double byBase = p * power.v / base.v;
    const double byPower = p * math::log(base.v);
    Dual r(p);
    for (std::size_t i = 0; i < kParameterCount; ++i)
        r.g[i] = base.g[i] * byBase + power.g[i] * byPower;
    return r;
}

// Each parameter's spread across the benchmark's collections, the unit of the pull towards
// the start.
constexpr Parameters kSpread = {6.43, 9.66, 17.58, 27.85, 0.57, 0.28, 0.6,  0.12, 0.39, 0.18, 0.33,
                                0.3,  0.09, 0.16,  0.57,  0.25, 1.03, 0.31, 0.32, 0.14, 0.27};

// Bounds the loss of a single prediction: a sure but wrong one costs -ln(1e-7), about 16.1,
// instead of infinity.
constexpr double kMinProbability = 1e-7;

// The history with elapsed days worked out once.
struct Step {
    double elapsed;  // days since the review before; 0 for the first and same-day reviews
    int rating;
};
struct Card {
    std::vector<Step> steps;
    // How many steps have elapsed days above 0, the ones that add to the loss. Batches are sized
    // by this, not by reviews.
    std::size_t predictions = 0;
};

std::vector<Card> flatten(std::span<const CardReviews> history) {
    std::vector<Card> cards;
    cards.reserve(history.size());
    for (const CardReviews& reviews : history) {
        Card card;
        card.steps.reserve(reviews.size());
        std::int64_t day = 0;
        for (std::size_t i = 0; i < reviews.size(); ++i) {
            const std::int64_t elapsed = i == 0 ? 0 : elapsedDays(day, reviews[i].day);
            // The day only moves forward: a review dated before the latest one seen does not set
            // it back for those that follow.
            if (i == 0 || reviews[i].day > day) day = reviews[i].day;
            card.steps.push_back(
                {static_cast<double>(elapsed), static_cast<int>(reviews[i].rating)});
            if (elapsed > 0) ++card.predictions;
        }
        // Cards without reviews are dropped here, which lets batchLoss and fitParameters read
        // steps[0] without a check.
        if (!card.steps.empty()) cards.push_back(std::move(card));
    }
    return cards;
}

double crossEntropy(double recall, bool recalled) {
    // For a recall of 0.9 the loss is about 0.105 if the card was recalled and 2.303 if it was
    // not.
    const double p = std::clamp(recall, kMinProbability, 1.0 - kMinProbability);
    return recalled ? -math::log(p) : -math::log(1.0 - p);
}

// The summed loss of a batch of cards, and its gradient added into `gradient`.
double batchLoss(const Parameters& w, std::span<const Card* const> batch,
                 std::array<double, kParameterCount>& gradient) {
    std::array<Dual, kParameterCount> wd;
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        wd[i].v = w[i];
        // Each parameter has slope 1 by itself and 0 by the others; the Dual arithmetic carries
        // these seeds through to the loss.
        wd[i].g[i] = 1;
    }
    const Dual factor = step::curveFactor(wd[20]);
    double loss = 0;
    for (const Card* card : batch) {
        step::Memory<Dual> m = step::first(wd, card->steps[0].rating);
        for (std::size_t k = 1; k < card->steps.size(); ++k) {
            const Step& s = card->steps[k];
            if (s.elapsed == 0) {
                // On the same day, next takes the branch that ignores the recall, so the 1.0 is
                // only a filler. Such a review moves the state and adds no loss.
                m = step::next(wd, m, 0.0, Dual(1.0), s.rating);
                continue;
            }
            const Dual r = step::recall(factor, wd[20], s.elapsed, m.stability);
            const bool recalled = s.rating != kAgain;
            loss += crossEntropy(r.v, recalled);
            // Beyond these limits crossEntropy is clamped and therefore flat, so nothing is added
            // to the gradient; this also keeps the slopes below from dividing by 0. At a recall of
            // 0.8 the slope is -1.25 if recalled and 5 if not.
            if (r.v > kMinProbability && r.v < 1.0 - kMinProbability) {
                const double slope = recalled ? -1.0 / r.v : 1.0 / (1.0 - r.v);
                for (std::size_t i = 0; i < kParameterCount; ++i) gradient[i] += slope * r.g[i];
            }
            // The state moves only after the loss is taken, so a prediction never sees its own
            // answer.
            m = step::next(wd, m, s.elapsed, r, s.rating);
        }
    }
    return loss;
}

double pullOf(const Parameters& w, const Parameters& start) {
    double sum = 0;
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        // Distance is counted in spreads: a first parameter 6.43 away from its start adds 1 to the
        // sum.
        const double z = (w[i] - start[i]) / kSpread[i];
        sum += z * z;
    }
    return sum;
}

// splitmix64: the batches' order, the same on every machine.
struct Shuffler {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    template <class T>
    void shuffle(std::vector<T>& items) {
        // A Fisher-Yates shuffle. The state runs on from call to call, so successive shuffles
        // differ while the same seed repeats the whole sequence.
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[next() % i]);
    }
};

// Running averages of the gradient (m) and of its square (v), with the count of steps taken (t).
// One instance must serve a whole fit, as each step builds on the averages before it.
struct Adam {
    std::array<double, kParameterCount> m{};
    std::array<double, kParameterCount> v{};
    int t = 0;

    void step(Parameters& w, const std::array<double, kParameterCount>& gradient, double rate) {
        constexpr double kBeta1 = 0.9;
        constexpr double kBeta2 = 0.999;
        constexpr double kEpsilon = 1e-8;
        ++t;
        // The averages start at 0 and are too small at first; dividing by these makes up for it.
        // At t = 1, m is 0.1 g and bias1 is 0.1, giving back g, so the first step is about `rate`
        // in size whatever the gradient's scale.
        const double bias1 = 1.0 - math::pow(kBeta1, t);
        const double bias2 = 1.0 - math::pow(kBeta2, t);
        for (std::size_t i = 0; i < kParameterCount; ++i) {
            m[i] = kBeta1 * m[i] + (1.0 - kBeta1) * gradient[i];
            v[i] = kBeta2 * v[i] + (1.0 - kBeta2) * gradient[i] * gradient[i];
            w[i] -= rate * (m[i] / bias1) / (math::sqrt(v[i] / bias2) + kEpsilon);
        }
    }
};

// A first grade the history never gave keeps its start value, moved between its neighbours:
// a better first grade never starts weaker than a worse one.
void orderFirstStabilities(Parameters& w, const std::array<bool, 4>& seen) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (seen[i]) continue;
        double low = 0;
        double high = kParameterRanges[i].high;
        for (std::size_t j = 0; j < i; ++j)
            if (seen[j]) low = std::max(low, w[j]);
        for (std::size_t j = i + 1; j < 4; ++j)
            if (seen[j]) high = std::min(high, w[j]);
        // If the seen neighbours are themselves out of order, low can exceed high, which
        // std::clamp does not allow; min brings it down. With 5 below and 3 above, the value
        // becomes 3.
        w[i] = std::clamp(w[i], std::min(low, high), high);
    }
}

// As FSRS's evaluation bins a count: `scale` times the power of `base` at or below it (the
// number type's largest for counts too large for it, as Rust's cast gives).
std::uint32_t binOf(double x, double base, double scale) {
    // Ten days with base 3.62 and scale 248: the logarithm is about 1.79, floored to 1, so the bin
    // is 3.62 * 248 = 897.76, rounded to 898. Days 4 to 13 share it. The count must be above 0.
    const double power = math::pow(base, std::floor(math::log(x) / math::log(base)));
    return static_cast<std::uint32_t>(
        std::min(math::round(scale * power), double{std::numeric_limits<std::uint32_t>::max()}));
}

}  // namespace

std::vector<Prediction> predictions(const Parameters& w, std::span<const CardReviews> history) {
    const Model model(w);
    std::vector<Prediction> out;
    for (std::size_t c = 0; c < history.size(); ++c) {
        const CardReviews& reviews = history[c];
        CardMemory memory;
        int longTerm = 0;
        int lapses = 0;
        for (std::size_t i = 0; i < reviews.size(); ++i) {
            const Review& r = reviews[i];
            const std::int64_t elapsed =
                memory.reviewed() ? elapsedDays(memory.lastDay(), r.day) : 0;
            if (elapsed > 0) {
                ++longTerm;
                Prediction p;
                p.card = c;
                p.review = i;
                // Recall has to be read before memory.review below takes in this answer.
                p.recall = memory.recallOn(model, r.day);
                p.recalled = r.rating != Rating::Again;
                p.elapsedBin = binOf(static_cast<double>(elapsed), 3.62, 248);
                p.lengthBin = binOf(longTerm + 1.0, 1.89, 1.99);
                // No lapses gets bin 0 directly, since the logarithm of 0 is not finite.
                p.lapseBin = lapses == 0 ? 0 : binOf(lapses, 1.73, 1.65);
                out.push_back(p);
                // Counted after the bin is set, so lapseBin covers earlier lapses only. An Again
                // on a card's first review or on the same day is not counted.
                if (r.rating == Rating::Again) ++lapses;
            }
            memory.review(model, r.day, r.rating);
        }
    }
    return out;
}

Evaluation evaluate(std::span<const Prediction> predictions, std::span<const double> weights) {
    struct Bin {
        double predicted = 0;
        double actual = 0;
        double count = 0;
        double weight = 0;
    };
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, Bin> bins;
    double loss = 0;
    double weightSum = 0;
    for (std::size_t i = 0; i < predictions.size(); ++i) {
        const Prediction& p = predictions[i];
        // A prediction past the end of `weights` weighs 1, so a span shorter than the predictions
        // is accepted too.
        const double weight = i < weights.size() ? weights[i] : 1.0;
        loss += crossEntropy(p.recall, p.recalled) * weight;
        weightSum += weight;
        Bin& bin = bins[{p.elapsedBin, p.lengthBin, p.lapseBin}];
        bin.predicted += p.recall;
        bin.actual += p.recalled ? 1.0 : 0.0;
        bin.count += 1;
        bin.weight += weight;
    }
    Evaluation e;
    e.predictions = predictions.size();
    // With no predictions, or weights that sum to 0, the loss and the RMSE stay 0 and only the
    // count is filled in.
    if (weightSum <= 0) return e;
    e.logLoss = loss / weightSum;
    double squares = 0;
    for (const auto& [key, bin] : bins) {
        // The means within a bin are unweighted; weights enter only in the next line. Four
        // predictions summing to 3.6 with 3 recalled give a gap of 0.15.
        const double gap = (bin.predicted - bin.actual) / bin.count;
        squares += gap * gap * bin.weight;
    }
    e.rmseBins = math::sqrt(squares / weightSum);
    return e;
}

Evaluation evaluate(const Parameters& w, std::span<const CardReviews> history) {
    return evaluate(predictions(w, history));
}

LossGradient lossGradient(const Parameters& w, std::span<const CardReviews> history) {
    const std::vector<Card> cards = flatten(history);
    std::vector<const Card*> all;
    for (const Card& card : cards) all.push_back(&card);
    LossGradient result;
    // The parameters are clipped first, so for values outside their ranges the result belongs to
    // the nearest point the clipping allows.
    result.loss = batchLoss(clipped(w), all, result.gradient);
    return result;
}

Fit fitParameters(std::span<const CardReviews> history, const FitOptions& options,
                  const Parameters& start) {
    const Parameters origin = clipped(start);
    Fit fit;
    fit.parameters = origin;
    fit.before = evaluate(origin, history);
    fit.after = fit.before;
    // The early return hands back the clipped start, with `after` equal to `before`.
    if (fit.before.predictions < kMinPredictionsToFit || options.epochs <= 0) return fit;

    // `order` and the batches hold pointers into this vector, so it must neither change nor go
    // away while they are in use.
    const std::vector<Card> cards = flatten(history);
    std::array<bool, 4> seen{};
    std::vector<const Card*> order;
    for (const Card& card : cards) {
        // Ratings 1 to 4 map to indexes 0 to 3, matching the first four parameters, which
        // step::first uses as first stabilities.
        seen[static_cast<std::size_t>(card.steps[0].rating - 1)] = true;
        if (card.predictions > 0) order.push_back(&card);
    }
    Shuffler shuffler{options.seed};
    shuffler.shuffle(order);
    // Whole cards per batch: a card's predictions come from one pass over its reviews.
    struct Batch {
        std::vector<const Card*> cards;
        std::size_t predictions = 0;
    };
    std::vector<Batch> batches;
    const std::size_t batchSize = std::max<std::size_t>(options.batchSize, 1);
    for (const Card* card : order) {
        // A batch closes once it has reached the size, so it can overshoot: at 510 of 512, a card
        // with 8 predictions still joins and makes it 518.
        if (batches.empty() || batches.back().predictions >= batchSize) batches.emplace_back();
        batches.back().cards.push_back(card);
        batches.back().predictions += card->predictions;
    }
    const double total = static_cast<double>(fit.before.predictions);

    // The objective: mean loss, and the pull towards the start shared out over the reviews.
    const auto objective = [&](const Parameters& w) {
        return evaluate(w, history).logLoss + options.pull * pullOf(w, origin) / total;
    };
    Parameters w = origin;
    Parameters best = origin;
    // The start competes as well: if no epoch improves on it, it remains the best.
    double bestObjective = objective(origin);
    Adam adam;
    const double steps = static_cast<double>(batches.size()) * options.epochs;
    double taken = 0;
    std::vector<std::size_t> batchOrder(batches.size());
    for (int epoch = 0; epoch < options.epochs; ++epoch) {
        for (std::size_t i = 0; i < batchOrder.size(); ++i) batchOrder[i] = i;
        shuffler.shuffle(batchOrder);
        for (std::size_t b : batchOrder) {
            const Batch& batch = batches[b];
            std::array<double, kParameterCount> gradient{};
            // Only the gradient is used here; the returned loss is ignored, as epochs are compared
            // by the objective over the whole history.
            batchLoss(w, batch.cards, gradient);
            // Parameters at the ends of their ranges can make a slope overflow: such a batch
            // teaches nothing.
            if (!std::all_of(gradient.begin(), gradient.end(),
                             [](double g) { return std::isfinite(g); }))
                continue;
            // batchLoss sums rather than averages, so the pull is split by predictions: a batch of
            // 512 out of 2,048 carries a quarter of it.
            const double share = options.pull * static_cast<double>(batch.predictions) / total;
            for (std::size_t i = 0; i < kParameterCount; ++i)
                gradient[i] += share * 2.0 * (w[i] - origin[i]) / (kSpread[i] * kSpread[i]);
            const double rate =
                options.learningRate * 0.5 * (1.0 + math::cos(std::numbers::pi * taken / steps));
            adam.step(w, gradient, rate);
            // Clipping after each step keeps the next batch's formulas within the parameter
            // ranges.
            w = clipped(w);
            // Only applied steps count, so a skipped batch leaves both the learning rate and
            // Adam's averages where they were.
            taken += 1;
        }
        const double value = objective(w);
        if (value < bestObjective) {
            bestObjective = value;
            best = w;
        }
    }
    // Done before the last evaluation, so that `after` describes exactly the parameters returned.
    orderFirstStabilities(best, seen);
    fit.parameters = best;
    fit.after = evaluate(best, history);
    return fit;
}

}  // namespace vk::review::fsrs
