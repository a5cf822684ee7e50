#pragma once
// What standard output is connected to.

namespace vk {

// Whether standard output is a terminal, where the bytes of a pack would only garble the
// screen.
bool standardOutputIsTerminal();

}  // namespace vk
