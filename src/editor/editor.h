#pragma once
#include <optional>
#include <string>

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
// Re-enters a line the user picks; it counts as typed (typedLines).
void correctLine(App& app);
// Writes the card as record currentCard: the lines typed as the field holds them, every other
// one as editRecord has it. A typed line its field cannot hold is not cut: nothing is written,
// and the sentence that says why is returned, for tellRefusal.
std::optional<std::string> writeCard(App& app);
// The refusal tone and the sentence on row 21 (which the next correction blanks); the cursor
// stays where it was.
void tellRefusal(App& app, const std::string& refusal);

}  // namespace vk
