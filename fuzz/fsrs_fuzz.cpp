// FSRS replays of any history: arbitrary grades and gaps (minutes of a day to billions of
// years, backwards too, from any day a 64-bit number holds), under the defaults or any
// parameters, in their ranges or out of them or not numbers at all. Traps when a state leaves
// FSRS's ranges, a recall, interval or due day is out of place, or the evaluation or the fit's
// gradient is not a finite number.
//
// Input: a byte of flags (bit 0: parameters follow, 2 bytes each), a byte of retention, the
// first day (8 bytes), then 3 bytes a review: the grade (a fourth value starts another card)
// and a gap (its top 2 bits: days, 2^20 days, 2^40 days, or back).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "review/fsrs.h"
#include "review/fsrs_fit.h"

namespace {

using namespace vk::review::fsrs;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool has(std::size_t n) const { return size - at >= n; }
    std::uint8_t byte() { return has(1) ? data[at++] : 0; }
    std::uint16_t word() {
        const std::uint16_t high = byte();
        return static_cast<std::uint16_t>(high << 8 | byte());
    }
};

// From half a range below the low end to half above the high end; the top word is NaN.
double parameter(std::uint16_t word, std::size_t i) {
    if (word == 0xFFFF) return std::nan("");
    const Range r = kParameterRanges[i];
    return r.low + (r.high - r.low) * (word / 32767.0 - 0.5);
}

void checkMemory(const Model& model, const CardMemory& memory, double retention) {
    const MemoryState& s = memory.state();
    check(s.stability >= kMinStability && s.stability <= kMaxStability);
    check(s.difficulty >= kMinDifficulty && s.difficulty <= kMaxDifficulty);
    const std::int64_t days = memory.intervalDays(model, retention);
    check(days >= 1 && days <= kMaxIntervalDays + 1);
    const auto due = memory.dueDay(model, retention);
    check(due && *due >= memory.lastDay());
    check(memory.recallOn(model, memory.lastDay()) == 1.0);
    for (std::int64_t later : {std::int64_t{1}, days, std::int64_t{1} << 40}) {
        if (memory.lastDay() > INT64_MAX - later) continue;
        const double r = memory.recallOn(model, memory.lastDay() + later);
        check(r >= 0 && r < 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    const std::uint8_t flags = in.byte();
    Parameters w = kDefaultParameters;
    if (flags & 1)
        for (std::size_t i = 0; i < kParameterCount; ++i) w[i] = parameter(in.word(), i);
    const Model model(w);
    for (double v : model.parameters()) check(std::isfinite(v));
    const double retention = 0.5 + in.byte() / 510.0;

    std::uint64_t day = 0;
    for (int i = 0; i < 8; ++i) day = day << 8 | in.byte();
    std::vector<CardReviews> history(1);
    CardMemory memory;
    while (in.has(3)) {
        const std::uint8_t grade = in.byte() % 4;
        const std::uint16_t gap = in.word();
        if (grade == 3) {
            history.emplace_back();
            memory = CardMemory{};
            continue;
        }
        const std::uint64_t amount = gap & 0x3FFF;
        switch (gap >> 14) {
            case 0:
                day += amount;
                break;
            case 1:
                day += amount << 20;
                break;
            case 2:
                day += amount << 40;
                break;
            default:
                day -= amount;
                break;
        }
        std::int64_t signedDay;
        std::memcpy(&signedDay, &day, sizeof day);
        const auto rating = static_cast<Rating>(grade + 1);
        history.back().push_back({signedDay, rating});
        memory.review(model, signedDay, rating);
        checkMemory(model, memory, retention);
    }

    const std::vector<Prediction> predicted = predictions(model.parameters(), history);
    for (const Prediction& p : predicted) check(p.recall >= 0 && p.recall <= 1);
    const Evaluation e = evaluate(predicted);
    check(std::isfinite(e.logLoss) && e.logLoss >= 0);
    check(std::isfinite(e.rmseBins) && e.rmseBins >= 0 && e.rmseBins <= 1);
    const LossGradient g = lossGradient(model.parameters(), history);
    check(std::isfinite(g.loss));
    for (double v : g.gradient) check(std::isfinite(v));
    return 0;
}
