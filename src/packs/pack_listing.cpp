#include <algorithm>

#include "packs/pack_selection.h"
#include "platform/record_file.h"
#include "screen/panels.h"

namespace vk {

namespace {
constexpr std::size_t kSlotWidth = 18;
constexpr std::size_t kSlotsPerRow = 4;

std::string slotText(const std::string& name) {
    std::size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    stem.resize(std::max<std::size_t>(stem.size(), 8), ' ');
    extension.resize(std::max<std::size_t>(extension.size(), 4), ' ');
    std::string text = stem + extension + std::string(6, ' ');
    std::size_t slots = (text.size() + kSlotWidth - 1) / kSlotWidth;
    text.resize(slots * kSlotWidth, ' ');
    return text;
}
}  // namespace

std::vector<std::string> listingRows(const std::vector<std::string>& names) {
    std::vector<std::string> rows;
    std::string row;
    for (const auto& name : names) {
        std::string slot = slotText(name);
        if (!row.empty() && row.size() + slot.size() > kSlotWidth * kSlotsPerRow) {
            rows.push_back(row);
            row.clear();
        }
        row += slot;
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

void packListing(App& app) {
    Ui& ui = app.ui;
    PackDirectory dir = listPackFiles();
    ui.writeLine(dir.directory);
    if (dir.names.empty()) throw FileError(errorKind::kFileNotFound);
    for (const auto& row : listingRows(dir.names)) ui.writeLine(row);
    ui.writeLine(numberText(static_cast<long long>(dir.freeBytes)) + "Bytes free");
}

void listPacksFor(App& app, Operation operation) {
    try {
        packListing(app);
    } catch (const FileError& failure) {
        handleFailure(app, operation, failure);
    }
}

void showPackListingScreen(App& app, Operation operation) {
    app.ui.clearScreen();
    drawDesk(app.ui, FrameStyle::Blank);
    app.ui.setColours(kBrightWhite, kBlue);
    listPacksFor(app, operation);
}

}  // namespace vk
