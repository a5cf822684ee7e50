#pragma once
#include <string>
#include <vector>

#include "packs/error_handler.h"
#include "program/app.h"

namespace vk {

// The slots of the *.PAK and *.PKU listing, in UTF-8: a name (its own characters) filled to 8
// columns, its extension with the dot to 4, then 6 spaces; a longer name takes as many
// 18-column slots as it needs, four to a row. A name too wide for four slots has rows of its
// own, of 80 columns but the last (a wide character that would straddle the edge begins the next).
std::vector<std::string> listingRows(const std::vector<std::string>& names);

// Writes the listing from the cursor in the current colours. With no matching name only
// the directory row is written and error 53 is raised.
void packListing(App& app);

// Runs packListing and resumes after it as the handler says for this operation.
void listPacksFor(App& app, Operation operation);

// The listing screens: a cleared blue desk without frame and the listing from row 1.
void showPackListingScreen(App& app, Operation operation);

// The pack-selection screen and the loader: returns with the pack loaded and packFile
// open, or leaves for the entry the error handling names.
void packSelection(App& app);

}  // namespace vk
