/*
 * Chooses the cards of one day's review from their histories and, when it chooses none, looks for
 * the next day that has some. Cards never graded are rationed by newCardsTaken, graded ones judged
 * by dueIn in each direction. Both feed one Dueness per card, from which mostOverdue picks up to
 * the capacity. Cards are known by their index throughout, so a plan only fits the vector it was
 * made from.
 */
#include "review/daily_review.h"

#include <algorithm>

namespace vk::review {

std::size_t begunOn(const std::vector<CardHistory>& cards, std::int64_t day) {
    return static_cast<std::size_t>(std::count_if(
        cards.begin(), cards.end(), [day](const CardHistory& c) { return c.firstDay == day; }));
}

std::vector<bool> newCardsTaken(const std::vector<CardHistory>& cards, std::int64_t day,
                                std::size_t perDay) {
    std::size_t left = newCardsLeft(perDay, begunOn(cards, day));
    std::vector<bool> taken(cards.size(), false);
    for (std::size_t i = 0; i < cards.size() && left > 0; ++i) {
        if (cards[i].everGraded()) continue;
        taken[i] = true;
        --left;
    }
    return taken;
}

DailyReview planDailyReview(const std::vector<CardHistory>& cards, std::int64_t today,
                            std::size_t newPerDay, std::size_t capacity) {
    const std::vector<bool> taken = newCardsTaken(cards, today, newPerDay);
    std::vector<Dueness> dueness(cards.size());
    std::vector<std::array<bool, 2>> directions(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!cards[i].everGraded()) {
            // A new card left out today keeps the default Dueness and no direction.
            if (taken[i]) dueness[i] = {true, 0};
            directions[i] = {taken[i], taken[i]};
            continue;
        }
        for (Direction d : kDirections) {
            const Dueness one = dueIn(cards[i], d, today);
            directions[i][static_cast<int>(d)] = one.due;
            // The worse direction ranks the card: 2 and 5 days overdue give 5.
            if (one.due) dueness[i] = {true, std::max(dueness[i].overdueDays, one.overdueDays)};
        }
    }
    DailyReview review;
    review.dueCards = static_cast<std::size_t>(
        std::count_if(dueness.begin(), dueness.end(), [](const Dueness& d) { return d.due; }));
    for (std::size_t i : mostOverdue(dueness, capacity)) {
        review.cards.push_back({i, directions[i], !cards[i].everGraded()});
        // A card due in both directions adds one to each count, so the two may sum to more than
        // the cards.
        for (int d = 0; d < 2; ++d) review.dueCount[d] += directions[i][d];
    }
    if (!review.cards.empty()) return review;

    // Nothing today: every graded card is due on a later day in both directions.
    std::size_t waitingNew = 0;
    for (const CardHistory& card : cards) {
        if (!card.everGraded()) {
            ++waitingNew;
            continue;
        }
        for (Direction d : kDirections)
            if (const auto due = card.in(d).dueDay())
                review.nextDay = std::min(review.nextDay.value_or(*due), *due);
    }
    const bool newTomorrow = waitingNew > 0 && newPerDay > 0;
    if (newTomorrow) review.nextDay = today + 1;
    // No day is found when no graded card has a due day and no new one may be taken, as with an
    // empty vector; nextCards then stays 0.
    if (!review.nextDay) return review;
    const std::int64_t next = *review.nextDay;
    for (const CardHistory& card : cards) {
        if (!card.everGraded()) continue;
        // any_of adds one per card, even when both directions are due.
        review.nextCards += std::any_of(kDirections.begin(), kDirections.end(),
                                        [&](Direction d) { return dueIn(card, d, next).due; });
    }
    // With newPerDay 10, 4 waiting cards add 4 and 25 add 10.
    if (newTomorrow && next == today + 1) review.nextCards += std::min(newPerDay, waitingNew);
    return review;
}

}  // namespace vk::review
