#include <algorithm>

#include "packs/pack_selection.h"
#include "platform/record_file.h"
#include "records/card_text.h"
#include "screen/panels.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk {

namespace {
constexpr std::size_t kSlotWidth = 18;
constexpr std::size_t kSlotsPerRow = 4;
constexpr std::size_t kRowWidth = kSlotWidth * kSlotsPerRow;
constexpr auto kScreenWidth = static_cast<std::size_t>(kColumns);

std::size_t columnsOf(std::string_view text) {
    return static_cast<std::size_t>(unicode::columnWidth(text));
}

// A name's characters as the screen shows them, each on its own: a byte that is not UTF-8 or
// a control as U+FFFD, and a mark with no character of its own before it (at the start, after
// such a byte) on a space, rather than on the blank or the U+FFFD before it.
std::string shownText(std::string_view text) {
    std::string shown;
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(text)) {
        if (unicode::isCombiningMark(utf8::decodeNext(unit.shown).codePoint)) shown += ' ';
        shown += unit.shown;
    }
    return shown;
}

// The name filled to 8 columns and the extension with its dot to 4.
std::string shownName(const std::string& name) {
    std::size_t dot = name.rfind('.');
    std::string_view stem = std::string_view(name).substr(0, dot);
    std::string_view extension =
        dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
    return fillToColumns(shownText(stem), 8) + fillToColumns(shownText(extension), 4);
}

// A text wider than the screen in rows of at most 80 columns, never breaking a character.
std::vector<std::string> screenRows(const std::string& text) {
    std::vector<std::string> rows(1);
    std::size_t columns = 0;
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(text)) {
        if (columns + static_cast<std::size_t>(unit.width) > kScreenWidth) {
            rows.emplace_back();
            columns = 0;
        }
        rows.back().append(text, unit.offset, unit.length);
        columns += static_cast<std::size_t>(unit.width);
    }
    return rows;
}
}  // namespace

std::vector<std::string> listingRows(const std::vector<std::string>& names) {
    std::vector<std::string> rows;
    std::string row;
    auto endRow = [&] {
        if (!row.empty()) rows.push_back(row);
        row.clear();
    };
    std::size_t rowColumns = 0;
    for (const auto& name : names) {
        const std::string shown = shownName(name);
        const std::size_t slotColumns =
            (columnsOf(shown) + 6 + kSlotWidth - 1) / kSlotWidth * kSlotWidth;
        if (slotColumns <= kRowWidth) {
            if (rowColumns + slotColumns > kRowWidth) {
                endRow();
                rowColumns = 0;
            }
            row += fillToColumns(shown, static_cast<int>(slotColumns));
            rowColumns += slotColumns;
            continue;
        }
        // Wider than a row of slots: rows of its own, broken only where the screen would
        // wrap it, so that every row still fits and the next name starts a row.
        endRow();
        rowColumns = 0;
        for (std::string& part : screenRows(shown)) rows.push_back(std::move(part));
    }
    endRow();
    return rows;
}

void packListing(App& app) {
    Ui& ui = app.ui;
    PackDirectory dir = listPackFiles();
    ui.writeLine(dir.directory, TextForm::Utf8);
    if (dir.names.empty()) throw FileError(errorKind::kFileNotFound);
    for (const auto& row : listingRows(dir.names)) ui.writeLine(row, TextForm::Utf8);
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
