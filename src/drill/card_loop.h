#pragma once
// The card loop that the drill, the retest and today's review share.
#include "program/app.h"

namespace vk {

// The drill screen and its cards in the session's mode until the end screen; returns the
// entry that follows it.
Entry runCards(App& app);

// Today's review names, at the left of the status bar, the pack the card on screen came
// from, so that two packs' cards of one reference are told apart; the score has no place
// there then. Nothing in any other run of cards.
bool showsCardPack(const SessionState& s);
void showCardPack(App& app);

}  // namespace vk
