// When today's review asks a missed card again: the rule apart from any screen.
#include <gtest/gtest.h>

#include "drill/missed.h"

namespace vk {
namespace {

TEST(Relearning, AMissWaitsForThreeOtherAnswersOrForNoCardLeftToAsk) {
    const struct {
        const char* what;
        std::vector<int> missedAt;  // the answer count at each card's miss, cards 1, 2, ...
        int answers;
        int firstLeft;
        std::optional<int> turn;
    } cases[] = {
        {"nothing waits", {}, 5, 3, std::nullopt},
        {"two answers after the miss", {4}, 6, 3, std::nullopt},
        {"three answers after it", {4}, 7, 3, 1},
        {"no card left to ask: at once", {4}, 4, 0, 1},
        {"the first missed first", {2, 3}, 9, 3, 1},
        {"the next one's turn waits still", {5, 6}, 8, 3, 1},
    };
    for (const auto& c : cases) {
        Relearning r;
        for (std::size_t i = 0; i < c.missedAt.size(); ++i) {
            r.answers = c.missedAt[i];
            relearnLater(r, static_cast<int>(i) + 1);
        }
        r.answers = c.answers;
        const std::size_t waiting = r.waiting.size();
        EXPECT_EQ(takeRelearnTurn(r, c.firstLeft), c.turn) << c.what;
        EXPECT_EQ(r.waiting.size(), waiting - (c.turn ? 1 : 0)) << c.what;
    }
}

}  // namespace
}  // namespace vk
