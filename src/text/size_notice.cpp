/*
 * Wraps a fixed sentence greedily into the given size, and falls back to a short notice when the
 * window is under the least size or the wrapped lines outnumber its rows.
 */
#include "text/size_notice.h"

#include <algorithm>
#include <string_view>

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
        // Split by hand: string streams would bring the whole stream library into start-up.
        std::string line;
        std::string_view rest = kNotice;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(' '), rest.size());
            const std::string word(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (word.empty()) continue;
            // The 1 is the joining space: at 20 columns "Verse Keeper needs a" fills the line
            // exactly and "terminal" starts the next.
            if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        if (!line.empty()) lines.push_back(line);
        // At 20 columns the sentence takes five lines, so a window of 3 rows passes the first test
        // and still gets the short notice.
        if (static_cast<int>(lines.size()) <= rows) return lines;
    }
    return {std::string(kShortNotice).substr(0, static_cast<std::size_t>(columns))};
}

}  // namespace vk
