/*
 * Word-wraps a request for a larger terminal to the given size, falling back to one short line cut
 * to the width.
 */
#include "platform/size_notice.h"

#include <sstream>

namespace vk {

namespace {
constexpr const char* kNotice =
    "Verse Keeper needs a terminal of at least 80 columns and 25 rows. Please enlarge this "
    "window.";
constexpr const char* kShortNotice = "Enlarge to 80x25";
constexpr int kLeastColumns = 20;
constexpr int kLeastRows = 3;
}  // namespace

std::vector<std::string> sizeNotice(int rows, int columns) {
    if (rows < 1 || columns < 1) return {};
    std::vector<std::string> lines;
    if (columns >= kLeastColumns && rows >= kLeastRows) {
        std::istringstream words(kNotice);
        std::string line;
        for (std::string word; words >> word;) {
            // The 1 counts the joining space: at 20 columns "Verse Keeper needs a" fits exactly.
            if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        if (!line.empty()) lines.push_back(line);
        // At 20 columns the text wraps to five lines, so 3 or 4 rows get the short notice.
        if (static_cast<int>(lines.size()) <= rows) return lines;
    }
    // Columns is at least 1 here, so the cast cannot wrap; 5 columns give "Enlar".
    return {std::string(kShortNotice).substr(0, static_cast<std::size_t>(columns))};
}

}  // namespace vk
