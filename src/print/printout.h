#pragma once
#include "program/app.h"

namespace vk {

// Main-menu choice 3: the printer check, the pack selection and the printout.
Entry printRequest(App& app);

// Sends the empty check line; false when the printer did not take it (the message has
// then been shown and the menu waits again).
bool printerCheck(App& app);

}  // namespace vk
