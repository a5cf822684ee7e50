#pragma once
// The reviews the cards already begun are expected to ask on each of the coming days. Pure.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "review/schedule.h"

namespace vk::review {

// For each of `days` days from `today`, the reviews expected then of every direction of the
// cards graded (a direction due before `today` is due on it; one never graded of a card
// graded the other way starts on the day dueDayIn gives). Under FSRS each review is recalled
// with its predicted recall (a direction's first review with the retention asked): recalled,
// it is Good; missed, Again and then relearned the same day, as the review asks a missed card
// until it is right; each outcome goes on to its own next review, weighed by its chance. Under
// the boxes every answer is taken as right. Cards never graded start when the user takes them
// and are not counted.
std::vector<double> expectedReviews(const std::vector<CardHistory>& cards, std::int64_t today,
                                    int days, const Schedule& schedule);

}  // namespace vk::review
