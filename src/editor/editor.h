#pragma once
#include "program/app.h"

namespace vk {

Entry editMenu(App& app);
Entry showPackFiles(App& app);
// Card entry: add to or create a pack.
Entry enterCard(App& app);
// Review and correct an existing pack.
Entry reviewPack(App& app);

// Shared by card entry and review.
void openPackForEdit(App& app);
// A file that is not pack-shaped (a README typed by mistake) is refused as error 64:
// the edit menu again, nothing written.
void refuseUnlessPackShaped(App& app);
// Reads line 1 (the reference) or 2..7 of a card, filled to its width: characters of the
// code page in a classic pack, columns of UTF-8 in a Unicode one.
std::string enterCardLine(App& app, int line);
// How the texts of the pack being edited are written on the screen.
TextForm editTextForm(const SessionState& s);
void correctLine(App& app);
void writeCard(App& app);

}  // namespace vk
