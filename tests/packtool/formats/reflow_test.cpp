/*
 * Checks how a verse is laid out in six lines of 70 characters, and where a verse that does not
 * fit is reported.
 */
#include <gtest/gtest.h>

#include "format_cases.h"
#include "packtool/formats.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

// The space counts: 34 + 1 + 35 = 70 fits, one more wraps. The word of 150 starts on a new line
// and is cut into 70, 70 and 10, after which b still joins the last piece.
TEST(Reflow, FillsSixLinesOf70AtWordBoundaries) {
    const Accepted cases[] = {
        {"70 characters stay one line",
         options(Format::Text),
         "R\n" + std::string(34, 'a') + " " + std::string(35, 'b'),
         {"R|" + std::string(34, 'a') + " " + std::string(35, 'b')}},
        {"71 characters wrap at the space",
         options(Format::Text),
         "R\n" + std::string(34, 'a') + " " + std::string(36, 'b'),
         {"R|" + std::string(34, 'a') + "|" + std::string(36, 'b')}},
        {"a word longer than a line is cut",
         options(Format::Text),
         "R\na " + std::string(150, 'x') + " b",
         {"R|a|" + std::string(70, 'x') + "|" + std::string(70, 'x') + "|" + std::string(10, 'x') +
          " b"}},
        {"six full lines",
         options(Format::Text),
         "R\n" + words(6, kW70),
         {"R|" + kW70 + "|" + kW70 + "|" + kW70 + "|" + kW70 + "|" + kW70 + "|" + kW70}},
    };
    expectAccepted(cases);
}

// The place is the first character left over. Six words of 70 with their spaces take 426 columns,
// so the seventh begins at 427. In the second case the long word begins at 356 and its 71st
// character is at 426.
TEST(Reflow, RefusesAVerseLongerThanSixLines) {
    const Refused cases[] = {
        {"seven lines", options(Format::Text), "R\n" + words(7, kW70),
         "2:427: verse longer than six lines of 70 characters"},
        {"seven lines from a cut word", options(Format::Text),
         "R\n" + words(5, kW70) + " " + std::string(71, 'x'),
         "2:426: verse longer than six lines of 70 characters"},
    };
    expectRefused(cases);
}

}  // namespace
}  // namespace vk::packtool
