#pragma once
// The card loop that the drill, the retest and today's review share.
#include "program/app.h"

namespace vk {

// The drill screen and its cards in the session's mode until the end screen; returns the
// entry that follows it.
Entry runCards(App& app);

}  // namespace vk
