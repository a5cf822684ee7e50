/*
 * Checks how verse cards are read from and written to the plain text format, in which a card is a
 * reference line followed by its verse lines, and a blank line ends it. Each test fills a table of
 * named cases, pairing an input or some cards with the expected outcome, and hands it to the
 * expect function for that kind of table. Expected cards are spelt REFERENCE|line|line, and
 * expected errors line:column: message, joined by a slash when there are several.
 */
#include <gtest/gtest.h>

#include "format_cases.h"
#include "packtool/formats.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

TEST(TextFormat, ReadsCardsSeparatedByBlankLines) {
    const Accepted cases[] = {
        {"blank-line runs and comments",
         options(Format::Text),
         "# my verses\n#\nJOHN 3:16\nFor God so  loved\n   the world\n\n\n \t \n# next\nROM 6:23\n"
         "For the wages\n",
         {"JOHN 3:16|For God so loved the world", "ROM 6:23|For the wages"}},
        {"# inside a card is text",
         options(Format::Text),
         "A 1\n# not a comment\n",
         {"A 1|# not a comment"}},
        {"crlf, byte order mark, no final line end",
         options(Format::Text),
         "\xEF\xBB\xBF"
         "A 1\r\nx  y\r\n\r\nB 2\r\nz",
         {"A 1|x y", "B 2|z"}},
        {"tab in a verse is white space", options(Format::Text), "R\na\tb", {"R|a b"}},
        {"15-character reference, trailing spaces dropped, leading kept",
         options(Format::Text),
         "ABCDEFGHIJKLMNO  \nv\n\n  A 1\nv\n",
         {"ABCDEFGHIJKLMNO|v", "  A 1|v"}},
        {"keep lines: a no-break space is the code page's own",
         options(Format::Text, true),
         "R\u00A0\nj\u00A0k\u00A0",
         {"R\u00A0|j\u00A0k\u00A0"}},
        {"keep lines: leading spaces kept, trailing dropped",
         options(Format::Text, true),
         "R\n  indented  \n" + kX69 + "y\n# text\n",
         {"R|  indented|" + kX69 + "y|# text"}},
        {"keep lines: a reference alone", options(Format::Text, true), "R\n\nS\nv\n", {"R", "S|v"}},
        {"nothing to read", options(Format::Text), "\n \n# only a comment\n", {}},
    };
    expectAccepted(cases);
}

TEST(TextFormat, RefusesAnEmptyVerseWhereItsCardStarts) {
    const Refused cases[] = {
        {"empty verse", options(Format::Text), "A\nv\n\nR\n\nS\nv", "4:0: empty verse"},
    };
    expectRefused(cases);
}

TEST(TextFormat, GoesOnAfterEachRefusedCard) {
    // A refused card is skipped up to its blank line, so C♪ gives one error and its lines "w" and
    // "more" are not taken for a new card.
    const ReadOn cases[] = {
        {"text",
         options(Format::Text),
         "A\nv\n\nTOO LONG A REFERENCE\nv\n\nB\nv\n\nC♪\nw\nmore\n\nD\nx\xFF\ny\n\nE\nz",
         "4:16: reference longer than 15 characters / 10:2: character U+266A cannot be stored in a "
         "classic pack (a .PKU pack holds it) / 15:2: invalid UTF-8",
         {"A|v", "B|v", "E|z"}},
        {"text comment with invalid UTF-8",
         options(Format::Text),
         "# \xC0\nA\nv",
         "1:3: invalid UTF-8",
         {"A|v"}},
    };
    expectReadOn(cases);
}

TEST(TextFormat, WritesEachCardAsItsLines) {
    // The blank lines at the end are not written, the one inside is. Byte 0x82 is é in code page
    // 437.
    const std::vector<Card> two = {card("JOHN 3:16", {"For God", "", "  so loved", "", "", ""}),
                                   card("R\x82", {"caf\x82"})};
    const Written cases[] = {
        {"text", two, Format::Text, "JOHN 3:16\nFor God\n\n  so loved\n\nRé\ncafé\n"},
        {"text of a reference alone", {card("A", {})}, Format::Text, "A\n"},
        {"text of nothing", {}, Format::Text, ""},
    };
    expectWritten(cases);
}

}  // namespace
}  // namespace vk::packtool
