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
std::string enterCardLine(App& app, int line);
void correctLine(App& app);
void writeCard(App& app);

}  // namespace vk
