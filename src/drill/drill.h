#pragma once
#include "shell/app.h"

namespace vk {

// Main-menu choice 1: a drill of a freshly chosen pack.
Entry startDrill(App& app);
// Main-menu choice 2: a retest of the cards missed in the last drill.
Entry startRetest(App& app);

}  // namespace vk
