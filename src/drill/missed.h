#pragma once
// The missed lists of the retest, apart from any screen.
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

}  // namespace vk
