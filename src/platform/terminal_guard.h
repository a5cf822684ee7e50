#pragma once
// Signal handling that keeps the terminal usable on every way out.

namespace vk::terminalGuard {

// Saves the terminal modes and installs the handlers: hang-up, interrupt, quit and
// terminate only raise a flag; crash signals restore the terminal before dying.
void install();
bool quitRequested();
int quitSignal();
// Restores the saved terminal modes (safe to call more than once).
void restoreModes();

}  // namespace vk::terminalGuard
