/*
 * Checks the CSV form of a pack, both read and written. A record is one reference and one verse;
 * quoting lets either hold commas and quotes, and lets a verse run over a line end, which becomes
 * a space. A refused record costs only itself, so the reader goes on with the next line. A header
 * is dropped on the first line alone, and the writer relies on this to protect a card that looks
 * like one.
 */
#include <gtest/gtest.h>

#include "format_cases.h"
#include "packtool/formats.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

// An empty line between records is skipped, and leading spaces of a reference stay. Four quotes in
// a row are a quoted field holding one doubled quote, so the verse is a single quote character.
TEST(CsvFormat, ReadsQuotedFields) {
    const Accepted cases[] = {
        {"csv quoting",
         options(Format::Csv),
         "reference,verse\r\nA 1,plain\r\n\"B, 2\",\"say \"\"hi\"\"\"\r\nC 3,\"two\r\nlines\"\n"
         "\n  D 4,\"\"\"\"\n",
         {"A 1|plain", "B, 2|say \"hi\"", "C 3|two lines", "  D 4|\""}},
        {"csv header only on the first line",
         options(Format::Csv),
         "A,b\nreference,verse",
         {"A|b", "reference|verse"}},
        {"csv header in any case and quotes",
         options(Format::Csv),
         "\xEF\xBB\xBF\"Reference\",\"Verse\"\r\nA,x",
         {"A|x"}},
        {"csv header unquoted", options(Format::Csv), "REFERENCE,verse\nA,x", {"A|x"}},
    };
    expectAccepted(cases);
}

// An unclosed field is reported at its opening quote, since the end of the input would say little.
// In A,"x"y the fault is the y, the sixth character. A record with too few fields has no such
// character and gets column 0; an unsuitable option gets 0:0.
TEST(CsvFormat, RefusesWithThePlaceOfTheFault) {
    const Refused cases[] = {
        {"csv without a closing quote", options(Format::Csv), "A,\"open\nmore",
         "1:3: quoted field without its closing quote"},
        {"csv text after a closing quote", options(Format::Csv), "A,\"x\"y",
         "1:6: expected \",\" after a quoted field"},
        {"csv quote in an unquoted field", options(Format::Csv), "A, \"hi\"",
         "1:4: quote inside an unquoted field"},
        {"csv three fields", options(Format::Csv), "A,b,c", "1:4: expected reference,verse"},
        {"csv one field", options(Format::Csv), "A,b\nA\n", "2:0: expected reference,verse"},
        {"csv line end in a reference", options(Format::Csv), "\"A\nB\",v",
         "1:3: character U+000A cannot be stored in a pack"},
        {"csv place after a quoted line end", options(Format::Csv), "A,\"x\ny ♪\"",
         "2:3: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"csv keep lines", options(Format::Csv, true), "A,v",
         "0:0: lines are kept as they stand in text and json only"},
    };
    expectRefused(cases);
}

TEST(CsvFormat, GoesOnAfterEachRefusedRecord) {
    // The refused B line gives one error, although its z would also be a field too many: the rest
    // of that line is passed over.
    const ReadOn cases[] = {
        {"csv",
         options(Format::Csv),
         "A,v\nB,\"x\"y,z\nC,\"u\"\nD,\"open",
         "2:6: expected \",\" after a quoted field / 4:3: quoted field without its closing quote",
         {"A|v", "C|u"}},
    };
    expectReadOn(cases);
}

TEST(CsvFormat, QuotesWhatNeedsIt) {
    // Written bare, the first card would be taken for the header on import and lost, so a header
    // goes before it. The blank line of the second card vanishes when its lines are joined into
    // one verse.
    const std::vector<Card> awkward = {card("reference", {"verse"}),
                                       card("A, 1", {"say \"hi\"", "", "then"})};
    const Written cases[] = {
        {"csv: a first card that reads as the header comes after one", awkward, Format::Csv,
         "reference,verse\r\nreference,verse\r\n\"A, 1\",\"say \"\"hi\"\" then\"\r\n"},
    };
    expectWritten(cases);
}

}  // namespace
}  // namespace vk::packtool
