#pragma once
// Today's review: the cards due in each direction and the day's new cards, as the program
// drills them and versekit-pack counts them. Pure.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "review/schedule.h"

namespace vk::review {

inline constexpr std::size_t kNewCardsPerDay = 10;

// What `versekit --review` was asked for.
struct DailyReviewRequest {
    std::size_t newCards = kNewCardsPerDay;  // new cards a day, those begun today included
    std::string historyPath;                 // empty: none can be named
    std::optional<std::time_t> moment;       // the review as at this moment; now when empty
};

// Cards of `cards` first graded on `day`: the new cards begun that day.
std::size_t begunOn(const std::vector<CardHistory>& cards, std::int64_t day);

// Which cards never graded are taken on `day`: the first ones in order, as many as
// `perDay` leaves after those begun that day.
std::vector<bool> newCardsTaken(const std::vector<CardHistory>& cards, std::int64_t day,
                                std::size_t perDay);

struct PlannedCard {
    std::size_t card = 0;       // its place among the cards given
    std::array<bool, 2> due{};  // asked in that direction (indexed by Direction)
    bool isNew = false;
};

struct DailyReview {
    std::vector<PlannedCard> cards;         // in the order given, at most the capacity
    std::array<std::size_t, 2> dueCount{};  // of `cards`, those asked in each direction
    std::size_t dueCards = 0;               // cards due today, before the capacity
    // When nothing is due: the next day a review holds cards, and how many it holds.
    std::optional<std::int64_t> nextDay;
    std::size_t nextCards = 0;
};

// Every card due today in each direction, each only in the directions it is due in, and
// the day's new cards (in both directions); at most `capacity` of them, the most overdue.
DailyReview planDailyReview(const std::vector<CardHistory>& cards, std::int64_t today,
                            std::size_t newPerDay, std::size_t capacity);

}  // namespace vk::review
