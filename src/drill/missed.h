#pragma once
// The missed lists of the retest, and the misses today's review asks again, apart from any
// screen.
#include <optional>

#include "program/session_state.h"

namespace vk {

// Copies of the cards marked Missed in each direction, in card order. A list holds
// every missed card of the loaded pack, so that no miss is ever dropped.
void buildMissedLists(SessionState& s);

// Whether a drawn entry was already retested in that direction.
bool isRetested(const MissedEntry& entry, Direction mode);

// Correct marks every card with the entry's text Relearned; Missed marks the card the
// entry was collected from MissedAgain.
void markMatchingCards(SessionState& s, Direction mode, Grade grade, const MissedEntry& entry);

// A card missed in today's review is asked again once this many other answers followed its
// miss, or sooner when no other card is left to ask.
inline constexpr int kRelearnGap = 3;

// The card just missed (its answer counted in `r.answers`) waits for its turn.
void relearnLater(Relearning& r, int card);

// The waiting card whose turn has come, taken off the list: the first one, once kRelearnGap
// answers followed its miss, or at once when no card is left to ask for the first time
// (`firstLeft` 0). Nothing otherwise.
std::optional<int> takeRelearnTurn(Relearning& r, int firstLeft);

// The cards of the direction missed and not yet answered right since.
int relearnLeft(const SessionState& s, Direction mode);

}  // namespace vk
