/*
 * Checks that a fault in the encoding of the input is reported at the line and column of the
 * character where it begins.
 */
#include <gtest/gtest.h>

#include "format_cases.h"
#include "packtool/formats.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

// A byte order mark takes no column and CRLF ends one line, so ♪ is at 3:2. A malformed sequence
// is placed at its first byte: the cut one after xy is at 2:3.
TEST(Input, PointsAtInvalidUtf8WhereItStands) {
    const Refused cases[] = {
        {"after a byte order mark and crlf", options(Format::Text), "\xEF\xBB\xBFR\r\nx\r\nz♪",
         "3:2: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"invalid byte", options(Format::Text), "A\nv\n\nR\nab\xFF", "5:3: invalid UTF-8"},
        {"overlong form", options(Format::Text), "R\n\xC0\x80", "2:1: invalid UTF-8"},
        {"surrogate", options(Format::Text), "R\nx\xED\xA0\x80", "2:2: invalid UTF-8"},
        {"cut sequence", options(Format::Text), "R\nxy\xE2\x82", "2:3: invalid UTF-8"},
        {"past U+10FFFF", options(Format::Text), "R\n\xF4\x90\x80\x80", "2:1: invalid UTF-8"},
    };
    expectRefused(cases);
}

}  // namespace
}  // namespace vk::packtool
