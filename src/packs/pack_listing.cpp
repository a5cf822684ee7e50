#include <algorithm>

#include "packs/pack_selection.h"
#include "platform/record_file.h"
#include "screen/panels.h"

namespace vk {

namespace {
constexpr std::size_t kSlotWidth = 18;
constexpr std::size_t kSlotsPerRow = 4;
constexpr std::size_t kRowWidth = kSlotWidth * kSlotsPerRow;
constexpr auto kScreenWidth = static_cast<std::size_t>(kColumns);

// The name filled to 8 characters and the extension with its dot to 4.
std::string shownName(const std::string& name) {
    std::size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    stem.resize(std::max<std::size_t>(stem.size(), 8), ' ');
    extension.resize(std::max<std::size_t>(extension.size(), 4), ' ');
    return stem + extension;
}
}  // namespace

std::vector<std::string> listingRows(const std::vector<std::string>& names) {
    std::vector<std::string> rows;
    std::string row;
    auto endRow = [&] {
        if (!row.empty()) rows.push_back(row);
        row.clear();
    };
    for (const auto& name : names) {
        const std::string shown = shownName(name);
        std::string slot = shown + std::string(6, ' ');
        slot.resize((slot.size() + kSlotWidth - 1) / kSlotWidth * kSlotWidth, ' ');
        if (slot.size() <= kRowWidth) {
            if (row.size() + slot.size() > kRowWidth) endRow();
            row += slot;
            continue;
        }
        // Wider than a row of slots: rows of its own, broken only where the screen would
        // wrap it, so that every row still fits and the next name starts a row.
        endRow();
        for (std::size_t from = 0; from < shown.size(); from += kScreenWidth)
            rows.push_back(shown.substr(from, kScreenWidth));
    }
    endRow();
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
