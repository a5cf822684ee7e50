#pragma once
#include "program/app.h"

namespace vk {

// A drill of the pack just loaded: every mark cleared, then the direction screen.
Entry drillSetUp(App& app);
// Main-menu choice 2: a retest of the cards missed in the last drill.
Entry startRetest(App& app);

}  // namespace vk
