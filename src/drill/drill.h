#pragma once
#include "program/app.h"

namespace vk {

// A drill of the pack just loaded: every mark cleared, then the direction screen.
Entry drillSetUp(App& app);
// Main-menu choice 2: a retest of the cards missed in the last drill.
Entry startRetest(App& app);

// Today's review (versekit --review): its cards loaded as the session's pack, each marked
// Known in a direction it is not due in, then the drill of each direction with cards due,
// reference to verse first, without the direction screen. Why there is none goes to the
// main menu's notice.
Entry reviewSetUp(App& app);
// The drill of the review's next direction.
Entry reviewNextDirection(App& app);

// The loaded card's record, which the grade history's fingerprint is taken over: a classic
// card's texts (its 441 bytes), a Unicode card's 1,746 bytes as read.
std::string loadedCardRecord(const SessionState& s, int card);

}  // namespace vk
