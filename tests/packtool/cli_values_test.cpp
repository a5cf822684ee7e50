// The numbers of versekit-pack's command line: what is a count, and what it reads as.
#include "packtool/cli_values.h"

#include <gtest/gtest.h>

#include <limits>

#include "packtool/schedule.h"

namespace vk::packtool {
namespace {

// The literals below that end in 614 and 615 are 2^64 - 2 and 2^64 - 1, so the expected values
// hold only where std::size_t has 64 bits.
constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();

TEST(ParseCount, WholeNumbersFromOneInDigitsAlone) {
    const struct {
        const char* text;
        std::size_t value;
        // The typed number without its leading zeros. It still tells two counts apart when both
        // values have stopped at kLargest.
        const char* digits;
    } accepted[] = {
        {"1", 1, "1"},
        {"120", 120, "120"},
        {"007", 7, "7"},
        {"18446744073709551614", kLargest - 1, "18446744073709551614"},
        {"18446744073709551615", kLargest, "18446744073709551615"},
        // Past the largest: more than any pack holds, and shown as typed.
        {"18446744073709551616", kLargest, "18446744073709551616"},
        {"99999999999999999999999", kLargest, "99999999999999999999999"},
        {"000000000000000000000000018446744073709551615", kLargest, "18446744073709551615"},
    };
    for (const auto& c : accepted) {
        const auto count = parseCount(c.text);
        // An assertion, not an expectation, because the next lines dereference the result.
        ASSERT_TRUE(count) << c.text;
        EXPECT_EQ(count->value, c.value) << c.text;
        EXPECT_EQ(count->digits, c.digits) << c.text;
    }
    for (const char* refused :
         {"", "0", "000", "-1", "+3", " 3", "3 ", "1.5", "1e3", "0x10", "12abc", "٣", "-0"})
        EXPECT_FALSE(parseCount(refused)) << refused;
}

// A day is a signed count from 1970-01-01, which is 0. For 2024-02-29 that is 19723 days to the
// start of 2024, 31 for January and 28 more, 19782. Year 0000 counts as a year, so earlier dates
// come out negative.
TEST(ParseDay, DatesOfTheCalendarOnly) {
    EXPECT_EQ(parseDay("1970-01-01"), 0);
    EXPECT_EQ(parseDay("2024-02-29"), 19782);
    EXPECT_EQ(parseDay("0000-01-01"), -719528);
    for (const char* refused : {"", "2026-02-30", "2023-02-29", "2026-13-01", "2026-00-10",
                                "99999-01-01", "2026-1-01", "2026-01-01T00:00:00Z", " 2026-01-01"})
        EXPECT_FALSE(parseDay(refused)) << refused;
}

}  // namespace
}  // namespace vk::packtool
