/*
 * Checks the tab-separated format, where a line holds one card as its reference, a tab and its
 * verse. Tables of named cases go to the expect functions, as inputs with the cards or errors they
 * must give, or as cards with the text they must become. A line is a card of its own here, so a
 * bad line costs only itself and reading resumes on the next one.
 */
#include <gtest/gtest.h>

#include "format_cases.h"
#include "packtool/formats.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

TEST(TsvFormat, ReadsAReferenceAndAVerseALine) {
    const Accepted cases[] = {
        {"tsv header and blank lines skipped",
         options(Format::Tsv),
         "reference\tverse\r\nA 1\tx  y\n\n  B 2  \tz\n",
         {"A 1|x y", "  B 2|z"}},
        {"tsv header only on the first line",
         options(Format::Tsv),
         "A 1\tx\nreference\tverse\n",
         {"A 1|x", "reference|verse"}},
        {"tsv header in any case and quotes",
         options(Format::Tsv),
         "\"Reference\"\tVERSE\nA\tx",
         {"A|x"}},
        {"tsv verse wrapped",
         options(Format::Tsv),
         "R\t" + words(2, kW70),
         {"R|" + kW70 + "|" + kW70}},
    };
    expectAccepted(cases);
}

TEST(TsvFormat, RefusesWithThePlaceOfTheFault) {
    // Column 0 stands for the whole line, and 0:0 for the whole import, where the options are at
    // fault and not the input. An extra tab is placed exactly: in "A\tb\tc" the second tab is
    // character 4.
    const Refused cases[] = {
        {"tsv without a tab", options(Format::Tsv), "A 1\tx\nno tab here\n",
         "2:0: expected reference<TAB>verse"},
        {"tsv with two tabs", options(Format::Tsv), "A\tb\tc", "1:4: expected reference<TAB>verse"},
        {"tsv empty verse", options(Format::Tsv), "A\t \n", "1:0: empty verse"},
        {"tsv empty reference", options(Format::Tsv), " \tv\n", "1:0: empty reference"},
        {"tsv character", options(Format::Tsv), "A\tx ♪",
         "1:5: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"tsv keep lines", options(Format::Tsv, true), "A\tv",
         "0:0: lines are kept as they stand in text and json only"},
    };
    expectRefused(cases);
}

TEST(TsvFormat, GoesOnAfterEachRefusedLine) {
    const ReadOn cases[] = {
        {"tsv",
         options(Format::Tsv),
         "A\tv\nnone\nB\t\xFF\nC\tw\tx\nD\tz",
         "2:0: expected reference<TAB>verse / 3:3: invalid UTF-8 / 4:4: expected "
         "reference<TAB>verse",
         {"A|v", "D|z"}},
    };
    expectReadOn(cases);
}

TEST(TsvFormat, WritesTheVerseOnOneLine) {
    const std::vector<Card> two = {card("JOHN 3:16", {"For God", "", "  so loved", "", "", ""}),
                                   card("R\x82", {"caf\x82"})};
    // The header is written only when the first card would itself read as one, ignoring case and
    // quotes. Without it, importing the text again would skip that card as the header.
    const Written cases[] = {
        {"tsv", two, Format::Tsv, "JOHN 3:16\tFor God so loved\nRé\tcafé\n"},
        {"tsv: the same",
         {card("Reference", {"\"Verse\""})},
         Format::Tsv,
         "reference\tverse\nReference\t\"Verse\"\n"},
    };
    expectWritten(cases);
}

}  // namespace
}  // namespace vk::packtool
