#pragma once
// The C library's mathematical functions, from libm opened at run time the first time one is
// called: only FSRS's formulas need them (the review, due, stats and fit), and linked in, libm
// would be loaded and relocated at every start of both programs and mapped (330 KB of
// versekit's peak at the title). The very functions a link would give, so that the results are
// the same to the last bit.
namespace vk {

struct MathCalls {
    double (*exp)(double) = nullptr;
    double (*log)(double) = nullptr;
    double (*pow)(double, double) = nullptr;
    double (*sqrt)(double) = nullptr;
    double (*cos)(double) = nullptr;
    double (*round)(double) = nullptr;
};

// The bound functions of libm.so.6, opened on the first call and kept; throws a
// std::runtime_error that names the library when it cannot be opened or lacks a function.
const MathCalls& mathLibrary();

namespace math {

inline double exp(double x) {
    return mathLibrary().exp(x);
}
inline double log(double x) {
    return mathLibrary().log(x);
}
inline double pow(double x, double y) {
    return mathLibrary().pow(x, y);
}
inline double sqrt(double x) {
    return mathLibrary().sqrt(x);
}
inline double cos(double x) {
    return mathLibrary().cos(x);
}
inline double round(double x) {
    return mathLibrary().round(x);
}

}  // namespace math
}  // namespace vk
