#pragma once
// Signal handling that keeps the terminal usable on every way out.
#include <csignal>

namespace vk::terminalGuard {

// The signals that ask the program to end: each only raises the quit flag.
inline constexpr int kQuitSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Saves the terminal modes and installs the handlers: hang-up, interrupt, quit and
// terminate only raise a flag, as does a resize (installed before the terminal library
// starts, so that it keeps ours); crash signals restore the terminal before dying.
void install();
bool quitRequested();
int quitSignal();
// Whether the terminal was resized since the last call.
bool takeResize();
// Restores the saved terminal modes (safe to call more than once).
void restoreModes();

}  // namespace vk::terminalGuard
