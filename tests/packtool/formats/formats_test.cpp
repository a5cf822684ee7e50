/*
 * Checks what the formats have in common: exported cards read back as the same cards, and a file
 * name chooses its format. The strict round trips start from pack bytes, go through cardsOf,
 * exportCards and importCards with lines kept, and must give the same bytes from packBytes. JSON
 * manages this for any card tried here, text only for cards that fitsText accepts. A looser round
 * trip without kept lines compares the described cards, since joining and wrapping changes the
 * layout.
 */
#include "packtool/formats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "format_cases.h"
#include "text/cp437.h"

// SAMPLES_DIR: the folder holding the sample packs TUTORIAL.PAK and PRACTICE.PAK.
#ifndef SAMPLES_DIR
#error "SAMPLES_DIR must name the folder of the sample packs"
#endif

namespace vk::packtool {
namespace {

using namespace format_cases;

// Reads in binary mode, as translated line ends would spoil the comparison byte for byte. A file
// that does not open fails the test but still returns, with an empty string.
std::string readSample(const std::string& name) {
    std::ifstream file(std::string(SAMPLES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The crib keeps only first letters, so there is no verse to read back. The refusal concerns the
// format, not a place in the input, hence 0:0.
TEST(ImportCards, RefusesWhatNoFormatReads) {
    const Refused cases[] = {
        {"crib", options(Format::Crib), "R\nv", "0:0: a crib cannot be imported"},
    };
    expectRefused(cases);
}

// A whole pack as bytes, with the name that a failing case shows.
struct Pack {
    const char* name;
    std::string bytes;
};

// Every byte a verse may hold, spread over references and lines with leading spaces and
// blank lines among them, the no-break space 0xFF included.
std::vector<Card> cardsOfEveryByte(bool blankLinesInside) {
    // The backslash and DEL are left out, which leaves 222 of the 224 values. The counter is an
    // int because a byte could never pass 0xFF to end the loop.
    std::string bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != '\\' && b != 0x7F) bytes += static_cast<char>(b);
    std::vector<Card> cards;
    std::size_t at = 0;
    // Hands out the next n bytes and starts over past the end. A take that meets the end is
    // shorter, yet the position still moves by n: at 191 a take of 60 gives 31 bytes, and the next
    // begins at 251 % 222 = 29. The first card alone already runs through all 222.
    auto take = [&](std::size_t n) {
        std::string text = bytes.substr(at % bytes.size(), n);
        at += n;
        return text;
    };
    for (int n = 0; n < 6; ++n) {
        Card c;
        // Widths stay inside the fields: at most 1 + 2 + 11 = 14 of the 15 columns here, and 3 +
        // 60 = 63 of the 70 in a line.
        c.reference = (n % 2 ? "  " : "") + take(11);
        // The text format cannot carry a reference that is blank or begins with #, and fitsText
        // turns both down; the R in front avoids them.
        if (c.reference[0] == '#' || c.reference.find_first_not_of(' ') == std::string::npos)
            c.reference = "R" + c.reference;
        // Card n has 6 - n lines, so the first is full and the last has one.
        for (int k = 0; k < 6 - n; ++k)
            c.lines[k] =
                k == 1 && blankLinesInside ? std::string() : (k % 2 ? "   " : "") + take(60);
        cards.push_back(fromRecord(toRecord(c)));
    }
    return cards;
}

// Tells whether the text format can carry a card without loss. Blank lines may stand only at the
// end: x, blank, y fails at y, while x followed by five blanks passes. Only spaces count as blank,
// so a line of no-break spaces does not.
bool fitsText(const Card& c) {
    const std::string reference = cp437::toUtf8(c.reference);
    if (reference.find_first_not_of(' ') == std::string::npos || reference[0] == '#') return false;
    bool blankSeen = false;
    for (const std::string& line : c.lines) {
        const bool blank = line.find_first_not_of(' ') == std::string::npos;
        if (!blank && blankSeen) return false;
        blankSeen = blankSeen || blank;
    }
    return true;
}

TEST(RoundTrip, JsonKeepsEveryRecord) {
    const Pack packs[] = {
        {"every byte", packBytes(cardsOfEveryByte(true))},
        {"TUTORIAL.PAK", readSample("TUTORIAL.PAK")},
        {"PRACTICE.PAK", readSample("PRACTICE.PAK")},
    };
    for (const Pack& p : packs) {
        SCOPED_TRACE(p.name);
        const std::vector<Card> cards = cardsOf(p.bytes);
        // An empty pack would come back equal without testing anything.
        ASSERT_FALSE(cards.empty());
        const ImportResult back =
            importCards(exportCards(cards, Format::Json), options(Format::Json, true));
        EXPECT_EQ(describe(back.errors), "no error");
        EXPECT_EQ(packBytes(back.cards), p.bytes);
    }
}

TEST(RoundTrip, TextKeepsRecordsWithoutBlankLinesInside) {
    const Pack packs[] = {
        {"every byte", packBytes(cardsOfEveryByte(false))},
        {"TUTORIAL.PAK", readSample("TUTORIAL.PAK")},
        {"PRACTICE.PAK", readSample("PRACTICE.PAK")},
        {"comment-like and indented lines",
         packBytes({card("A", {"# not a comment", "  indented"}), card("  B", {}),
                    card("C", {std::string(70, 'x')})})},
    };
    for (const Pack& p : packs) {
        SCOPED_TRACE(p.name);
        const std::vector<Card> cards = cardsOf(p.bytes);
        ASSERT_FALSE(cards.empty());
        // Checks the precondition first, so that a pack unfit for text is not mistaken for a fault
        // of the round trip.
        for (const Card& c : cards) ASSERT_TRUE(fitsText(c)) << describe(c);
        const std::string text = exportCards(cards, Format::Text);
        const ImportResult back = importCards(text, options(Format::Text, true));
        EXPECT_EQ(describe(back.errors), "no error");
        EXPECT_EQ(packBytes(back.cards), p.bytes) << text;
    }
}

TEST(RoundTrip, ABlankLineInsideACardSplitsItInText) {
    // Why the text round trip needs cards without blank lines inside: text cannot tell
    // such a line from the break between two cards.
    const ImportResult back = importCards(
        exportCards({card("A", {"x", "", "y", "z"})}, Format::Text), options(Format::Text, true));
    // The split is silent: y stands where a reference is expected and is taken as one.
    EXPECT_EQ(describe(back.errors), "no error");
    EXPECT_EQ(describe(back.cards), (std::vector<std::string>{"A|x", "y|z"}));
}

// Lines are not kept here, so they are joined and the two spaces in the verse become one, while
// the leading spaces of the reference stay.
TEST(RoundTrip, ExportsReadBackInTheirOwnFormats) {
    const std::vector<Card> cards = {card("A, \"1\"", {"one,", "\"two\"", "three"}),
                                     card("  B", {"x  y"})};
    const std::vector<std::string> expected = {"A, \"1\"|one, \"two\" three", "  B|x y"};
    for (Format format : {Format::Text, Format::Tsv, Format::Csv, Format::Json}) {
        SCOPED_TRACE(static_cast<int>(format));
        const ImportResult back = importCards(exportCards(cards, format), options(format));
        EXPECT_EQ(describe(back.errors), "no error");
        EXPECT_EQ(describe(back.cards), expected);
    }
}

// Only what follows the last dot counts, so x.tsv.txt is text, and json without a dot is text too.
// Anything unrecognised here falls back to text.
TEST(FormatForName, ChoosesByExtensionInAnyCase) {
    const std::pair<const char*, Format> cases[] = {
        {"verses.tsv", Format::Tsv}, {"VERSES.CSV", Format::Csv}, {"a.Json", Format::Json},
        {"-", Format::Text},         {"notes.txt", Format::Text}, {"json", Format::Text},
        {"x.tsv.txt", Format::Text}, {".csv", Format::Csv},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(formatForName(name), format) << name;
}

}  // namespace
}  // namespace vk::packtool
