#include "review/forecast.h"

#include <algorithm>

namespace vk::review {
namespace {

// A way a direction's reviews may go, and its chance.
struct Outcome {
    fsrs::CardMemory memory;
    std::int64_t day;  // of its next review
    double chance;
};

// Below this chance an outcome is not parted into recalled and missed: it goes on as recalled
// with the whole of its chance, so that no chance is lost and the work stays bounded however
// short the intervals. The count comes out a little low, a miss's quicker reviews left out:
// by 1 % over 30 days of the review benchmark's cards, reviewed near every day (where parting
// down to 1e-4 takes four times as long).
constexpr double kLeastParted = 1e-3;

void forecastFsrs(const CardHistory& card, Direction d, std::int64_t today, int days,
                  const Schedule& schedule, std::vector<double>& expected) {
    const auto first = dueDayIn(card, d, schedule);
    if (!first) return;
    std::vector<Outcome> open = {{card.memoryIn(d), std::max(*first, today), 1.0}};
    while (!open.empty()) {
        const Outcome o = open.back();
        open.pop_back();
        if (fsrs::elapsedDays(today, o.day) >= days) continue;
        expected[static_cast<std::size_t>(o.day - today)] += o.chance;
        const double recall =
            o.memory.reviewed() ? o.memory.recallOn(schedule.model, o.day) : schedule.retention;
        const double missed = o.chance * (1 - recall);
        const bool parted = missed >= kLeastParted;
        fsrs::CardMemory right = o.memory;
        right.review(schedule.model, o.day, fsrs::Rating::Good);
        open.push_back({right, *right.dueDay(schedule.model, schedule.retention),
                        parted ? o.chance - missed : o.chance});
        if (!parted) continue;
        fsrs::CardMemory wrong = o.memory;
        wrong.review(schedule.model, o.day, fsrs::Rating::Again);
        wrong.review(schedule.model, o.day, fsrs::Rating::Good);
        open.push_back({wrong, *wrong.dueDay(schedule.model, schedule.retention), missed});
    }
}

void forecastBoxes(const CardHistory& card, Direction d, std::int64_t today, int days,
                   const Schedule& schedule, std::vector<double>& expected) {
    const auto first = dueDayIn(card, d, schedule);
    if (!first) return;
    Leitner boxes = card.in(d);
    for (std::int64_t day = std::max(*first, today); day - today < days; day = *boxes.dueDay()) {
        expected[static_cast<std::size_t>(day - today)] += 1;
        boxes.grade(GradeKind::Drill, Grade::Correct, day);
    }
}

}  // namespace

std::vector<double> expectedReviews(const std::vector<CardHistory>& cards, std::int64_t today,
                                    int days, const Schedule& schedule) {
    std::vector<double> expected(static_cast<std::size_t>(std::max(days, 0)), 0.0);
    for (const CardHistory& card : cards) {
        if (!card.everGraded()) continue;
        for (Direction d : kDirections) {
            if (schedule.fsrs())
                forecastFsrs(card, d, today, days, schedule, expected);
            else
                forecastBoxes(card, d, today, days, schedule, expected);
        }
    }
    return expected;
}

}  // namespace vk::review
