/*
 * Runs sizeNotice over terminal sizes from 25 rows down to none, comparing the exact lines and
 * then checking that they stay inside the given rows and columns.
 */
#include "text/size_notice.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(SizeNotice, WrapsAtWordsWithinTheTerminal) {
    struct Case {
        int rows, columns;
        std::vector<std::string> lines;
    };
    // At 79 columns the first line stops at 72 characters, because " enlarge" would bring it to
    // 80. The one-line notice is cut by characters, not words: 12 columns leave "Enlarge to 8".
    const Case cases[] = {
        {24,
         79,
         {"Verse Keeper needs a terminal of at least 80 columns and 25 rows. Please",
          "enlarge this window."}},
        {10,
         30,
         {"Verse Keeper needs a terminal", "of at least 80 columns and 25",
          "rows. Please enlarge this", "window."}},
        {3, 30, {"Enlarge to 80x25"}},  // four lines do not fit in three rows
        {2, 60, {"Enlarge to 80x25"}},
        {25, 12, {"Enlarge to 8"}},
        {1, 1, {"E"}},
        {0, 40, {}},
    };
    for (const auto& c : cases) {
        const auto lines = sizeNotice(c.rows, c.columns);
        EXPECT_EQ(lines, c.lines) << c.rows << "x" << c.columns;
        EXPECT_LE(static_cast<int>(lines.size()), c.rows);
        for (const auto& line : lines) EXPECT_LE(static_cast<int>(line.size()), c.columns);
    }
}

}  // namespace
}  // namespace vk
