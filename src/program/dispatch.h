#pragma once
#include <array>

#include "program/app.h"

namespace vk {

using EntryFunction = Entry (*)(App&);
// The function of each entry, indexed by the entry; End has none.
using EntryTable = std::array<EntryFunction, kEntryCount>;

// Runs entries from `first` until one names End. A GoTo thrown from any depth continues
// at its entry, a pending exit at ExitProgram, and a file or printer failure that no
// screen routed at the fatal report.
void dispatch(App& app, const EntryTable& entries, Entry first);

}  // namespace vk
