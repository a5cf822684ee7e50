/*
 * Checks how a foreground and a background number are packed into one attribute byte: 15 on 1
 * gives 1 * 16 + 15 = 31.
 */
#include "screen/attribute.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

struct AttributeCase {
    int foreground, background, expected;
};

TEST(MakeAttribute, Table) {
    // Foreground 36 on background 9 wraps to 4 on 1, which is 20; 31 on 0 blinks: 128 + 15 = 143.
    const AttributeCase cases[] = {
        {15, 1, 31},   {0, 7, 112},  {15, 4, 79}, {0, 3, 48},
        {15, 15, 127}, {8, 0, 7},  // dark grey on black shows as light grey
        {8, 1, 24},    {31, 0, 143}, {14, 0, 14}, {32 + 4, 8 + 1, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeAttribute(c.foreground, c.background), c.expected)
            << "foreground " << c.foreground << " background " << c.background;
}

TEST(TextAttribute, KeepsDarkGreyAndBlink) {
    EXPECT_EQ(textAttribute(8, 0), 8);
    EXPECT_EQ(textAttribute(16 + 14, 1), 0x80 | 0x10 | 14);
}

}  // namespace
}  // namespace vk
