#pragma once
// The formulas of FSRS-6, written once for any number type: plain doubles for the schedule,
// numbers that carry their derivatives for the fit (review/fsrs_fit.cpp), so that the fit
// tunes exactly the model the schedule runs.
//
// A number type T has `double valueOf(const T&)`, `T roundTo8(const T&)`, the arithmetic with
// doubles, and exp, log and pow found by argument-dependent lookup (for double, the C library's
// of platform/math_library.h, below).
// Every intermediate value is kept to 8 decimals where the reference scheduler (ts-fsrs) keeps
// it: a replay then agrees with it to the last digit, whatever the history.
#include <array>
#include <cmath>
#include <cstddef>

#include "platform/math_library.h"

namespace vk::review::fsrs {

inline constexpr std::size_t kParameterCount = 21;

// Grades as FSRS numbers them.
inline constexpr int kAgain = 1;
inline constexpr int kHard = 2;
inline constexpr int kGood = 3;

// The ranges FSRS keeps a memory state in.
inline constexpr double kMinStability = 0.001;
inline constexpr double kMaxStability = 36500;
inline constexpr double kMinDifficulty = 1;
inline constexpr double kMaxDifficulty = 10;
// The stability of a first review is never below this.
inline constexpr double kMinFirstStability = 0.1;

}  // namespace vk::review::fsrs

namespace vk::review::fsrs::step {

inline double valueOf(double x) {
    return x;
}

inline double exp(double x) {
    return math::exp(x);
}
inline double log(double x) {
    return math::log(x);
}
inline double pow(double x, double y) {
    return math::pow(x, y);
}

// JavaScript's Math.round(x * 1e8) / 1e8: halves go up, also below zero.
inline double roundTo8(double x) {
    return std::floor(x * 1e8 + 0.5) / 1e8;
}

template <class T>
struct Memory {
    T stability;
    T difficulty;
};

template <class T>
T clampTo(const T& x, double low, double high) {
    if (valueOf(x) < low) return T(low);
    if (valueOf(x) > high) return T(high);
    return x;
}

template <class T>
T smaller(const T& a, const T& b) {
    return valueOf(b) < valueOf(a) ? b : a;
}

template <class T>
T larger(const T& a, const T& b) {
    return valueOf(a) < valueOf(b) ? b : a;
}

// The forgetting curve's constant: R(S, S) = 0.9 for the decay w20.
template <class T>
T curveFactor(const T& decay) {
    return roundTo8(exp(log(0.9) * (1.0 / -decay)) - 1.0);
}

// R(t, S) = (1 + factor * t / S) ^ -decay.
template <class T>
T recall(const T& factor, const T& decay, double elapsedDays, const T& stability) {
    return roundTo8(pow(1.0 + factor * elapsedDays / stability, -decay));
}

template <class T>
T initialDifficulty(const std::array<T, kParameterCount>& w, int rating) {
    return roundTo8(w[4] - exp(w[5] * static_cast<double>(rating - 1)) + 1.0);
}

template <class T>
Memory<T> first(const std::array<T, kParameterCount>& w, int rating) {
    return {larger(w[rating - 1], T(kMinFirstStability)),
            clampTo(initialDifficulty(w, rating), kMinDifficulty, kMaxDifficulty)};
}

// Difficulty moves by -w6 per grade step above Good, damped linearly towards 10, and reverts
// by w7 towards the difficulty of a first Easy.
template <class T>
T nextDifficulty(const std::array<T, kParameterCount>& w, const T& d, int rating) {
    const T delta = -w[6] * static_cast<double>(rating - 3);
    const T damped = d + roundTo8(delta * (10.0 - d) / 9.0);
    const T reverted = roundTo8(w[7] * initialDifficulty(w, 4) + (1.0 - w[7]) * damped);
    return clampTo(reverted, kMinDifficulty, kMaxDifficulty);
}

// A review on the day of the one before: S * e^(w17 (G - 3 + w18)) * S^-w19, never lower for a
// passing grade.
template <class T>
T sameDayStability(const std::array<T, kParameterCount>& w, const T& s, int rating) {
    T gain = pow(s, -w[19]) * exp(w[17] * (static_cast<double>(rating - 3) + w[18]));
    if (rating >= kHard && valueOf(gain) < 1.0) gain = T(1.0);
    return roundTo8(clampTo(s * gain, kMinStability, kMaxStability));
}

template <class T>
T recalledStability(const std::array<T, kParameterCount>& w, const T& d, const T& s, const T& r,
                    int rating) {
    T growth = exp(w[8]) * (11.0 - d) * pow(s, -w[9]) * (exp((1.0 - r) * w[10]) - 1.0);
    if (rating == kHard) growth = growth * w[15];
    return roundTo8(clampTo(s * (1.0 + growth), kMinStability, kMaxStability));
}

// After a lapse, never above S / e^(w17 w18): the same-day reviews that follow can then not
// bring it back above what it was.
template <class T>
T forgottenStability(const std::array<T, kParameterCount>& w, const T& d, const T& s, const T& r) {
    const T raw = roundTo8(
        clampTo(w[11] * pow(d, -w[12]) * (pow(s + 1.0, w[13]) - 1.0) * exp((1.0 - r) * w[14]),
                kMinStability, kMaxStability));
    const T ceiling = roundTo8(s / exp(w[17] * w[18]));
    return smaller(larger(ceiling, T(kMinStability)), raw);
}

// The state after a review `elapsedDays` (calendar days, 0 for the same day) after the one
// before, whose predicted recall was `r`.
template <class T>
Memory<T> next(const std::array<T, kParameterCount>& w, const Memory<T>& m, double elapsedDays,
               const T& r, int rating) {
    T s;
    if (elapsedDays == 0.0)
        s = sameDayStability(w, m.stability, rating);
    else if (rating == kAgain)
        s = forgottenStability(w, m.difficulty, m.stability, r);
    else
        s = recalledStability(w, m.difficulty, m.stability, r, rating);
    return {s, nextDifficulty(w, m.difficulty, rating)};
}

}  // namespace vk::review::fsrs::step
