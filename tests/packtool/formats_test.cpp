/*
 * Tests the import of verse cards from text, TSV, CSV and JSON, and their export to those formats
 * and to a crib. Most tests walk a table of cases, run the importer or exporter on each, and turn
 * the result into strings through the describe functions, so that a failure shows readable cards
 * and line:column places. The round trip tests chain both directions: pack bytes become cards,
 * then text, then cards again, and the bytes must come out unchanged. Cards for export are mostly
 * built by card(), which passes them through the pack record first.
 */
#include "packtool/formats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "text/cp437.h"

// SAMPLES_DIR: the folder holding the sample packs TUTORIAL.PAK and PRACTICE.PAK.
#ifndef SAMPLES_DIR
#error "SAMPLES_DIR must name the folder of the sample packs"
#endif

namespace vk::packtool {
namespace {

// A card as "REFERENCE|line|line", in UTF-8 and without its unused last lines, so that a
// failing case shows what was read.
std::string describe(const Card& card) {
    std::string text = cp437::toUtf8(card.reference);
    // Only empty lines at the end are dropped. One in the middle stays as an empty part, so the
    // lines "For God", "", "  so loved" give "For God||  so loved" after the reference.
    std::size_t used = card.lines.size();
    while (used > 0 && card.lines[used - 1].empty()) --used;
    for (std::size_t k = 0; k < used; ++k) text += "|" + cp437::toUtf8(card.lines[k]);
    return text;
}

// Keeps the order of the cards and gives an empty vector for no cards, so an expected value of {}
// checks that nothing was read.
std::vector<std::string> describe(const std::vector<Card>& cards) {
    std::vector<std::string> texts;
    for (const Card& card : cards) texts.push_back(describe(card));
    return texts;
}

// An empty list gives the words "no error", which accepting tests compare against. Several errors
// keep the order in which the importer returned them, so that order is part of what the tests
// check.
std::string describe(const std::vector<InputError>& errors) {
    if (errors.empty()) return "no error";
    std::string text;
    for (const InputError& e : errors)
        text += (text.empty() ? "" : " / ") + std::to_string(e.line) + ":" +
                std::to_string(e.column) + ": " + e.message;
    return text;
}

// A file that cannot be opened fails the test through EXPECT_TRUE but does not end it: the
// function still returns, with an empty string.
std::string readSample(const std::string& name) {
    // Binary mode matters because the packs are compared byte for byte; text mode may translate
    // line ends on some platforms.
    std::ifstream file(std::string(SAMPLES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    // istreambuf_iterator takes every byte as it stands, whereas istream_iterator would skip white
    // space by default.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The values fill ImportOptions by position, so their order has to follow the order of its fields.
// The unicode field is not set here and keeps its default; the test for Unicode references names
// its fields instead.
ImportOptions options(Format format, bool keepLines = false, bool upper = false,
                      bool fold = false) {
    return ImportOptions{format, keepLines, upper, fold};
}

// A verse line holds at most 70 characters. kW70 fills one exactly, so nothing more fits beside
// it, while kX69 leaves room for one character and lets a case land on the limit or just past it.
const std::string kW70(70, 'w');
const std::string kX69(69, 'x');

// Joins count copies with single spaces between them and none at the ends. The error columns rely
// on this: words(6, kW70) is 6 * 70 + 5 = 425 characters long.
std::string words(int count, const std::string& word) {
    std::string text;
    for (int k = 0; k < count; ++k) text += (k ? " " : "") + word;
    return text;
}

// One input that must be read without an error. The expected cards are written in the form that
// describe(Card) gives.
struct Accepted {
    const char* name;
    ImportOptions options;
    std::string input;
    std::vector<std::string> cards;
};

TEST(ImportCards, ReadsCardsOfEveryFormat) {
    // The wrapping cases sit on both sides of the limit: 34 + 1 + 35 = 70 characters stay on one
    // line, and 34 + 1 + 36 = 71 break at the space, which is then dropped. A word of 150
    // characters starts on a line of its own and is cut into 70, 70 and 10, and the next word
    // still joins the last piece. Without keepLines, runs of white space shrink to one space; with
    // it, leading spaces and inner blanks stand.
    const Accepted cases[] = {
        // text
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
        {"tab in a verse is white space", options(Format::Text), "R\na\tb", {"R|a b"}},
        {"15-character reference, trailing spaces dropped, leading kept",
         options(Format::Text),
         "ABCDEFGHIJKLMNO  \nv\n\n  A 1\nv\n",
         {"ABCDEFGHIJKLMNO|v", "  A 1|v"}},
        {"--upper on the letters with a capital in the code page",
         options(Format::Text, false, true),
         "john 3:16\nv\n\ncafé ñçüäåæ\nw\n\nöσφ àáßµ\nx",
         {"JOHN 3:16|v", "CAFÉ ÑÇÜÄÅÆ|w", "ÖΣΦ àáßµ|x"}},
        {"--fold writes letters the code page lacks as their nearest",
         options(Format::Text, false, false, true),
         "Sal 23:1\nJEHOVÁ Íñigo ã ő Ű ệ ά ø ł é",
         {"Sal 23:1|JEHOVA Iñigo a ö Ü ê α ö l é"}},
        {"typographic punctuation in plain forms",
         options(Format::Text),
         "R\n‘a’ ‚b‛ “c” „d‟ e–f g—h i… j\u00A0k l\u2009m\u202Fn é",
         {"R|'a' 'b' \"c\" \"d\" e-f g--h i... j k l m n é"}},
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
        // tsv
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
        // csv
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
        // json
        {"json lines joined and wrapped",
         options(Format::Json),
         R"([{"reference": "A 1", "lines": ["For God", "  so loved", ""]}])",
         {"A 1|For God so loved"}},
        {"json lines kept",
         options(Format::Json, true),
         R"([{"reference": "A 1  ", "lines": ["For God  ", "", "  so loved"]}])",
         {"A 1|For God||  so loved"}},
        {"json verse always wrapped",
         options(Format::Json, true),
         R"([{"reference": "a", "verse": "x\n y\tz"}, {"verse": "w", "reference": "b"}])",
         {"a|x y z", "b|w"}},
        {"json escapes",
         options(Format::Json, false, true),
         R"([{"reference": "caf\u00e9", "verse": "\u2019t\/\"\u00A0x"}])",
         {"CAFÉ|'t/\" x"}},
        {"json keep lines: empty texts stand",
         options(Format::Json, true),
         R"([{"reference": "", "lines": []}, {"reference": "R", "verse": ""}])",
         {"", "R"}},
        {"json empty array", options(Format::Json), " [ ] ", {}},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.input);
        const ImportResult result = importCards(c.input, c.options);
        // Errors are compared before cards, and with EXPECT, so a refused input shows its reason
        // as well as the cards that are lacking.
        EXPECT_EQ(describe(result.errors), "no error");
        EXPECT_EQ(describe(result.cards), c.cards);
    }
}

// The other import tests compare text that describe() has turned back into UTF-8. This one looks
// at the stored bytes themselves, where é is the single byte 0x82 of code page 437.
TEST(ImportCards, AccentedLettersBecomeTheirCodePageBytes) {
    const ImportResult result = importCards("Ré\nété", options(Format::Text));
    // ASSERT, not EXPECT: the lines below index the first card and must not run without one.
    ASSERT_EQ(result.cards.size(), 1u);
    EXPECT_EQ(result.cards[0].reference, "R\x82");
    EXPECT_EQ(result.cards[0].lines[0], "\x82t\x82");
}

// --upper into a Unicode pack: the reference as read, its capitals, or why they were refused.
TEST(ImportCards, UpperCaseOfAUnicodeReferenceIsEveryCapitalThatFits) {
    const std::string b13(13, 'b');
    const std::string b14(14, 'b');
    // Each pair is 2 + 2 bytes, and 3 + 2 once the first letter is a capital. Twelve pairs then
    // fill the 60 bytes, so the thirteenth, which starts at character 25, is where the error
    // points.
    std::string marked;  // 15 columns in 60 bytes, whose capitals take 75
    for (int k = 0; k < 15; ++k) marked += "\u0250\u0301";
    const struct {
        const char* name;
        std::string reference;
        std::string result;  // the card's reference, or "line:column: message"
    } cases[] = {
        {"Cyrillic", "Иоанна 3:16", "ИОАННА 3:16"},
        {"accented Latin", "jehová ñ", "JEHOVÁ Ñ"},
        {"Greek, a final sigma too", "Ἰωάννης", "ἸΩΆΝΝΗΣ"},
        {"no letter case", "요한 3:16", "요한 3:16"},
        {"15 columns, wide characters among them", "요한복음요한복a", "요한복음요한복A"},
        {"decomposed, written in NFC", "cafe\u0301", "CAF\u00c9"},
        // NFC first: the iota under an alpha is one letter with it, and so is its capital.
        {"an iota subscript in NFC", "\u03b1\u0345 1", "\u1fbc 1"},
        {"capitals wider than the letters", "a\u0345" + b14,
         "1:16: reference wider than 15 columns"},
        {"capitals longer than the field", marked, "1:25: reference longer than 60 bytes"},
        // NFC joins the dotless i's capital with the dot: no character of the input is the
        // one refused, so the card's place stands for it.
        {"capitals that NFC joins", "\u0131\u0307a\u0345" + b13,
         "1:0: reference wider than 15 columns"},
    };
    // The format is left at its default, which has to be text, as the input below is a reference
    // line and a verse line.
    const ImportOptions upper{.upper = true, .unicode = true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = importCards(c.reference + "\nverse\n", upper);
        // The expected result is either a reference or an error, and the outcome picks the
        // comparison. A case that takes the wrong branch still fails, since a reference never
        // equals an error message here.
        if (result.errors.empty()) {
            ASSERT_EQ(result.cards.size(), 1u);
            EXPECT_EQ(result.cards[0].reference, c.result);
        } else {
            EXPECT_TRUE(result.cards.empty());
            EXPECT_EQ(describe(result.errors), c.result);
        }
    }
}

// One input that must be refused, with the full error text, so that a changed wording fails as
// much as a changed place.
struct Refused {
    const char* name;
    ImportOptions options;
    std::string input;
    std::string error;  // "line:column: message", several joined by " / "
};

// Pins the meaning of places. Lines and columns count from 1, and columns count characters, not
// bytes: in "é😀" the emoji is at column 2. A byte order mark is not counted. Column 0 means a
// whole card or row, and 0:0 the import as a whole, when its options do not suit the format.
TEST(ImportCards, RefusesWithThePlaceOfTheFault) {
    const Refused cases[] = {
        // text: lengths
        {"seven lines", options(Format::Text), "R\n" + words(7, kW70),
         "2:427: verse longer than six lines of 70 characters"},
        {"seven lines from a cut word", options(Format::Text),
         "R\n" + words(5, kW70) + " " + std::string(71, 'x'),
         "2:426: verse longer than six lines of 70 characters"},
        {"16-character reference", options(Format::Text), "ABCDEFGHIJKLMNOP\nv",
         "1:16: reference longer than 15 characters"},
        {"keep lines: a line over 70", options(Format::Text, true), "R\n  " + kX69,
         "2:71: verse line longer than 70 characters"},
        {"keep lines: a dash's plain form counts", options(Format::Text, true), "R\n" + kX69 + "—",
         "2:70: verse line longer than 70 characters"},
        {"keep lines: seven lines", options(Format::Text, true), "R\n1\n2\n3\n4\n5\n6\n7\n",
         "8:1: verse longer than six lines"},
        {"empty verse", options(Format::Text), "A\nv\n\nR\n\nS\nv", "4:0: empty verse"},
        {"no-break space as a reference", options(Format::Text), "\u00A0\nv",
         "1:0: empty reference"},
        // text: characters
        {"note symbol", options(Format::Text), "R\nla ♪ la",
         "2:4: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"arrow", options(Format::Text), "R←\nv",
         "1:2: character U+2190 cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"house", options(Format::Text), "R\n⌂",
         "2:1: character U+2302 cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"bell", options(Format::Text), "R\nab\x07",
         "2:3: character U+0007 cannot be stored in a pack"},
        {"tab in a reference", options(Format::Text), "R\t1\nv",
         "1:2: character U+0009 cannot be stored in a pack"},
        {"keep lines: lone carriage return", options(Format::Text, true), "R\nab\rcd",
         "2:3: character U+000D cannot be stored in a pack"},
        {"backslash", options(Format::Text), "R\na\\b", "2:2: \"\\\" cannot be stored in a pack"},
        {"emoji, columns counting characters", options(Format::Text), "R\né😀",
         "2:2: character U+1F600 cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"after a byte order mark and crlf", options(Format::Text), "\xEF\xBB\xBFR\r\nx\r\nz♪",
         "3:2: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"invalid byte", options(Format::Text), "A\nv\n\nR\nab\xFF", "5:3: invalid UTF-8"},
        {"overlong form", options(Format::Text), "R\n\xC0\x80", "2:1: invalid UTF-8"},
        {"surrogate", options(Format::Text), "R\nx\xED\xA0\x80", "2:2: invalid UTF-8"},
        {"cut sequence", options(Format::Text), "R\nxy\xE2\x82", "2:3: invalid UTF-8"},
        {"past U+10FFFF", options(Format::Text), "R\n\xF4\x90\x80\x80", "2:1: invalid UTF-8"},
        // tsv
        {"tsv without a tab", options(Format::Tsv), "A 1\tx\nno tab here\n",
         "2:0: expected reference<TAB>verse"},
        {"tsv with two tabs", options(Format::Tsv), "A\tb\tc", "1:4: expected reference<TAB>verse"},
        {"tsv empty verse", options(Format::Tsv), "A\t \n", "1:0: empty verse"},
        {"tsv empty reference", options(Format::Tsv), " \tv\n", "1:0: empty reference"},
        {"tsv character", options(Format::Tsv), "A\tx ♪",
         "1:5: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"tsv keep lines", options(Format::Tsv, true), "A\tv",
         "0:0: lines are kept as they stand in text and json only"},
        // csv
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
        // json: syntax
        {"json syntax", options(Format::Json), "[\n  {\"reference\": \"A\",}\n]",
         "2:21: json syntax error: unexpected '}'; expected string literal"},
        {"json syntax, columns counting characters", options(Format::Json), "[{}, \"é\" x]",
         "1:2: card without a reference / 1:6: expected a card object / 1:10: json syntax error: "
         "invalid literal; expected ']'"},
        {"json cut short", options(Format::Json), "[{\"reference\": \"A\"",
         "1:19: json syntax error: unexpected end of input; expected '}'"},
        {"json nothing", options(Format::Json), "",
         "1:1: json syntax error: unexpected end of input; expected '[', '{', or a literal"},
        // json: shapes
        {"json not an array", options(Format::Json), R"({"reference": "A"})",
         "1:1: expected an array of cards"},
        {"json element not an object", options(Format::Json), "[\n  \"A 1\"\n]",
         "2:3: expected a card object"},
        {"json without a reference", options(Format::Json), R"([{"lines": ["x"]}])",
         "1:2: card without a reference"},
        {"json reference not a string", options(Format::Json),
         R"([{"reference": 5, "verse": "x"}])", "1:16: reference must be a string"},
        {"json lines and verse", options(Format::Json),
         R"([{"reference": "A", "lines": ["x"], "verse": "y"}])",
         "1:37: a card has lines or verse, not both"},
        {"json neither lines nor verse", options(Format::Json), R"([{"reference": "A"}])",
         "1:2: card without lines or verse"},
        {"json lines not an array", options(Format::Json), R"([{"reference": "A", "lines": "x"}])",
         "1:30: lines must be an array of strings"},
        {"json a line not a string", options(Format::Json),
         R"([{"reference": "A", "lines": ["x", ["y"]]}])",
         "1:36: lines must be an array of strings"},
        {"json verse not a string", options(Format::Json), R"([{"reference": "A", "verse": null}])",
         "1:30: verse must be a string"},
        {"json unknown key", options(Format::Json), R"([{"reference": "A", "line": ["x"]}])",
         "1:21: unknown key \"line\""},
        {"json duplicate key", options(Format::Json),
         R"([{"reference": "A", "verse": "x", "reference": "B"}])",
         "1:35: duplicate key \"reference\""},
        // json: contents
        {"json escaped character", options(Format::Json),
         R"([{"reference": "A", "verse": "la \u266a"}])",
         "1:34: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"json escaped emoji", options(Format::Json),
         R"([{"reference": "A", "verse": "\ud83d\ude00"}])",
         "1:31: character U+1F600 cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"json written character", options(Format::Json),
         "[{\"reference\": \"A\",\n \"verse\": \"♪\"}]",
         "2:12: character U+266A cannot be stored in a classic pack (a .PKU pack holds it)"},
        {"json escaped backslash", options(Format::Json), R"([{"reference": "A\\", "verse": "x"}])",
         "1:18: \"\\\" cannot be stored in a pack"},
        {"json long reference", options(Format::Json),
         R"([{"reference": "\u0041BCDEFGHIJKLMNOP", "verse": "x"}])",
         "1:37: reference longer than 15 characters"},
        {"json empty verse", options(Format::Json), R"([{"reference": "A", "verse": " "}])",
         "1:30: empty verse"},
        {"json empty lines", options(Format::Json), R"([{"reference": "A", "lines": []}])",
         "1:30: empty verse"},
        {"json empty reference", options(Format::Json), R"([{"reference": " ", "verse": "x"}])",
         "1:16: empty reference"},
        {"json keep lines: a line end inside a line", options(Format::Json, true),
         R"([{"reference": "A", "lines": ["a\nb"]}])",
         "1:33: character U+000A cannot be stored in a pack"},
        {"json keep lines: seven lines", options(Format::Json, true),
         R"([{"reference": "A", "lines": ["1", "2", "3", "4", "5", "6", "7"]}])",
         "1:61: verse longer than six lines"},
        {"json seven wrapped lines", options(Format::Json),
         "[{\"reference\": \"A\",\n\"lines\": [\"" + words(6, kW70) + "\",\n  \"x\"]}]",
         "3:4: verse longer than six lines of 70 characters"},
        {"crib", options(Format::Crib), "R\nv", "0:0: a crib cannot be imported"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.input);
        const ImportResult result = importCards(c.input, c.options);
        // Only the errors are compared here; what is read around a refused card is checked by the
        // next test.
        EXPECT_EQ(describe(result.errors), c.error);
    }
}

// One bad card must neither hide later errors nor cost the good cards. Where reading resumes
// depends on the format: after the next blank line in text, on the next line in TSV, on the next
// row in CSV and at the next array element in JSON.
TEST(ImportCards, EveryRefusalIsReportedAndTheCardsBetweenAreRead) {
    // In the CSV case the y after the closing quote is character 6 of row 2; the rest of that row
    // is passed over and C is read. An unclosed quote or cut JSON leaves nothing to resume from,
    // yet the cards completed before it are still returned.
    const struct {
        const char* name;
        ImportOptions options;
        std::string input;
        std::string errors;
        std::vector<std::string> cards;
    } cases[] = {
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
        {"tsv",
         options(Format::Tsv),
         "A\tv\nnone\nB\t\xFF\nC\tw\tx\nD\tz",
         "2:0: expected reference<TAB>verse / 3:3: invalid UTF-8 / 4:4: expected "
         "reference<TAB>verse",
         {"A|v", "D|z"}},
        {"csv",
         options(Format::Csv),
         "A,v\nB,\"x\"y,z\nC,\"u\"\nD,\"open",
         "2:6: expected \",\" after a quoted field / 4:3: quoted field without its closing quote",
         {"A|v", "C|u"}},
        {"json",
         options(Format::Json),
         R"([{"reference": "A", "verse": "v"}, 5, {"reference": "B"}, {"reference": "C", "verse": "w"}])",
         "1:36: expected a card object / 1:39: card without lines or verse",
         {"A|v", "C|w"}},
        {"json cut short",
         options(Format::Json),
         R"([{"reference": "A", "verse": "v"}, {"refer)",
         "1:43: json syntax error: invalid string: missing closing quote; expected string literal",
         {"A|v"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.input);
        const ImportResult result = importCards(c.input, c.options);
        EXPECT_EQ(describe(result.errors), c.errors);
        // Errors and cards are both checked, since a result can hold the two together: a list of
        // errors does not mean an empty list of cards.
        EXPECT_EQ(describe(result.cards), c.cards);
    }
}

// The lines may be given as a shorter list; the remaining elements of the array are then empty
// strings, so card("A", {}) is a reference without a verse.
Card card(std::string reference, std::array<std::string, 6> lines) {
    // Through the record, so that the texts carry their padding as a pack holds them.
    return fromRecord(toRecord(Card{std::move(reference), std::move(lines)}));
}

// Cards and the exact text they must be exported as, line ends included.
struct Written {
    const char* name;
    std::vector<Card> cards;
    Format format;
    std::string text;
};

TEST(ExportCards, WritesEveryFormat) {
    // JSON writes all six lines of a card, even unused ones, so a card without a verse comes out
    // with this block of six empty strings.
    const char* jsonLines =
        "      \"\",\n      \"\",\n      \"\",\n      \"\",\n      \"\",\n      \"\"\n";
    const std::vector<Card> two = {card("JOHN 3:16", {"For God", "", "  so loved", "", "", ""}),
                                   card("R\x82", {"caf\x82"})};
    // The first card reads exactly like the CSV header, so a real header has to come before it or
    // the import would skip the card. The second has a comma and quotes, which call for quoting
    // and doubled quotes.
    const std::vector<Card> awkward = {card("reference", {"verse"}),
                                       card("A, 1", {"say \"hi\"", "", "then"})};
    // TSV and CSV join the lines of a verse with single spaces, and the crib leaves out blank
    // lines that text keeps. In the crib a double hyphen parts words but a single one does not:
    // "sin--and" gives "s--a", while "well-known" gives just "w". Digits count as a word too, so
    // "3:16" becomes "3".
    const Written cases[] = {
        {"text", two, Format::Text, "JOHN 3:16\nFor God\n\n  so loved\n\nRé\ncafé\n"},
        {"text of a reference alone", {card("A", {})}, Format::Text, "A\n"},
        {"tsv", two, Format::Tsv, "JOHN 3:16\tFor God so loved\nRé\tcafé\n"},
        {"csv: a first card that reads as the header comes after one", awkward, Format::Csv,
         "reference,verse\r\nreference,verse\r\n\"A, 1\",\"say \"\"hi\"\" then\"\r\n"},
        {"tsv: the same",
         {card("Reference", {"\"Verse\""})},
         Format::Tsv,
         "reference\tverse\nReference\t\"Verse\"\n"},
        {"json",
         {card("A 1", {"x", "", " y"})},
         Format::Json,
         "[\n  {\n    \"reference\": \"A 1\",\n    \"lines\": [\n      \"x\",\n      \"\",\n"
         "      \" y\",\n      \"\",\n      \"\",\n      \"\"\n    ]\n  }\n]\n"},
        {"json of nothing", {}, Format::Json, "[]\n"},
        {"json of two",
         {card("A", {}), card("B", {})},
         Format::Json,
         "[\n  {\n    \"reference\": \"A\",\n    \"lines\": [\n" + std::string(jsonLines) +
             "    ]\n  },\n  {\n    \"reference\": \"B\",\n    \"lines\": [\n" + jsonLines +
             "    ]\n  }\n]\n"},
        {"text of nothing", {}, Format::Text, ""},
        {"crib",
         {card("JOHN 3:16", {"For God so loved the world,", "", "\"Love (Jesus) world."}),
          card("B", {"don't 3:16 -- \x82t\x82, \xE0\xE1 sin--and well-known--\"yes\""})},
         Format::Crib,
         "JOHN 3:16\nF G s l t w,\n\"L (J) w.\n\nB\nd 3 -- é, α s--a w--\"y\"\n"},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportCards(c.cards, c.format), c.text);
        // A big pack is written as it is read, each part's text on its own: the same text.
        CardWriter writer(c.format);
        std::string text;
        for (const Card& one : c.cards) {
            // A fresh string for each card, so what add() puts out cannot depend on finding the
            // earlier text in the same buffer.
            std::string part;
            writer.add(one, part);
            text += part;
        }
        std::string end;
        // finish() comes once, after the last card, and supplies what closes the output. With no
        // cards it must supply all of it: "[]\n" for JSON and nothing for text.
        writer.finish(end);
        EXPECT_EQ(text + end, c.text);
    }
}

// The crib of a Unicode card parts words as typed recall does: a Han or kana character is a
// word of its own and so stays; other words keep their first letter with its marks, inside
// their punctuation. What the code page holds comes out as the classic crib has it.
TEST(ExportCards, TheCribOfAUnicodeCardTakesEachHanOrKanaCharacterAsAWord) {
    // These show where words end without spaces. "Jesus哭了" parts into a Latin word, cut to J, and
    // two Han characters that stay. Hangul syllables do not stand alone, so each spaced word keeps
    // only its first one. A double space in the verse becomes a single one in the crib.
    const struct {
        const char* line;
        const char* crib;
    } cases[] = {
        {"耶穌哭了。", "耶穌哭了。"},
        {"イエスは涙を流された。", "イエスは涙を流された。"},
        {"神爱世人,甚至将他的独生子赐给他们", "神爱世人,甚至将他的独生子赐给他们"},
        {"Jesus哭了 (耶穌)", "J哭了 (耶穌)"},
        {"하나님이 세상을 이처럼", "하 세 이"},  // Hangul is written with spaces
        {"«Ибо так возлюбил» ¿Quién?", "«И т в» ¿Q?"},
        {"e\u0301tait  sin—and", "e\u0301 s—a"},  // a letter with its mark; an em dash parts
    };
    for (const auto& c : cases) {
        // Built directly, because these lines hold UTF-8, whereas card() sends its text through
        // the classic record. The last argument of exportCards tells it that the cards are
        // Unicode.
        const Card unicode{"R", {c.line, "", "", "", "", ""}};
        EXPECT_EQ(exportCards({unicode}, Format::Crib, true), std::string("R\n") + c.crib + "\n")
            << c.line;
    }
    // The same verse is exported once as a Unicode card and once as a classic one. The two cribs
    // must match, which ties both ways of splitting words together for text that the code page can
    // hold.
    const Card classic =
        card("B", {"don't 3:16 -- \x82t\x82, \xE0\xE1 sin--and well-known--\"yes\""});
    EXPECT_EQ(exportCards({toUnicodeCard(classic)}, Format::Crib, true),
              exportCards({classic}, Format::Crib));
}

struct Pack {
    const char* name;
    std::string bytes;
};

// Every byte a verse may hold, spread over references and lines with leading spaces and
// blank lines among them, the no-break space 0xFF included.
std::vector<Card> cardsOfEveryByte(bool blankLinesInside) {
    // Holds 222 bytes: the 224 values from 0x20 to 0xFF without the backslash and 0x7F, the house
    // sign, both of which the importer refuses. The counter is an int because an unsigned char
    // could never exceed 0xFF and the loop would not end.
    std::string bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != '\\' && b != 0x7F) bytes += static_cast<char>(b);
    std::vector<Card> cards;
    std::size_t at = 0;
    // Hands out the next n bytes and starts over after the last. A piece that meets the end is cut
    // short, while the position still moves on by n, so later passes may skip bytes. The first
    // pass has no gaps, and the first card alone completes it: 11 bytes of reference and three
    // lines of 60 reach 191, and the next line takes the last 31.
    auto take = [&](std::size_t n) {
        std::string text = bytes.substr(at % bytes.size(), n);
        at += n;
        return text;
    };
    // Card n has 6 - n lines, so the pack runs from a full card down to one with a single line.
    for (int n = 0; n < 6; ++n) {
        Card c;
        // At most 2 + 11 = 13 characters, or 14 with the R added below, which stays within the 15
        // a reference may have.
        c.reference = (n % 2 ? "  " : "") + take(11);
        // Text would take a reference starting with # for a comment and could not hold a blank
        // one, so such a reference gets a letter in front.
        if (c.reference[0] == '#' || c.reference.find_first_not_of(' ') == std::string::npos)
            c.reference = "R" + c.reference;
        // Lines are at most 3 + 60 = 63 characters, under the limit of 70. A blank second line
        // takes no bytes from the supply, so the first card still covers every value with one line
        // fewer.
        for (int k = 0; k < 6 - n; ++k)
            c.lines[k] =
                k == 1 && blankLinesInside ? std::string() : (k % 2 ? "   " : "") + take(60);
        cards.push_back(fromRecord(toRecord(c)));
    }
    return cards;
}

// Tells whether a card survives the text format: its reference must be neither blank nor start
// with #, and no line with text may follow a blank one. Blank lines at the end are fine, as they
// are just the unused ones.
bool fitsText(const Card& c) {
    const std::string reference = cp437::toUtf8(c.reference);
    if (reference.find_first_not_of(' ') == std::string::npos || reference[0] == '#') return false;
    bool blankSeen = false;
    for (const std::string& line : c.lines) {
        // A line of plain spaces counts as blank. The no-break space does not, because it is
        // another character than ' ' and is kept by the import with keepLines.
        const bool blank = line.find_first_not_of(' ') == std::string::npos;
        if (!blank && blankSeen) return false;
        blankSeen = blankSeen || blank;
    }
    return true;
}

// JSON has to carry any record unchanged, blank lines inside and leading spaces included, which is
// why the made-up pack is the variant with blank lines.
TEST(RoundTrip, JsonKeepsEveryRecord) {
    const Pack packs[] = {
        {"every byte", packBytes(cardsOfEveryByte(true))},
        {"TUTORIAL.PAK", readSample("TUTORIAL.PAK")},
        {"PRACTICE.PAK", readSample("PRACTICE.PAK")},
    };
    for (const Pack& p : packs) {
        SCOPED_TRACE(p.name);
        const std::vector<Card> cards = cardsOf(p.bytes);
        // Without this, a pack from which no cards were read could pass the comparison below
        // without testing anything.
        ASSERT_FALSE(cards.empty());
        // keepLines is needed here: without it the six lines would be joined and wrapped anew, and
        // the record would differ.
        const ImportResult back =
            importCards(exportCards(cards, Format::Json), options(Format::Json, true));
        EXPECT_EQ(describe(back.errors), "no error");
        // Comparing packed bytes is stricter than comparing described cards, since describe()
        // leaves out the empty last lines.
        EXPECT_EQ(packBytes(back.cards), p.bytes);
    }
}

TEST(RoundTrip, TextKeepsRecordsWithoutBlankLinesInside) {
    // The last pack gathers the risky shapes: a verse line that starts with #, an indented line, a
    // reference alone, which is read only with keepLines, and a line of exactly 70 characters.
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
        // Checks the precondition first. If a sample had a card that text cannot hold, the test
        // would stop here and name that card, instead of failing on a long difference of bytes.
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
    // The split gives no error: y simply becomes the reference of a second card and z its verse.
    // Nothing in the result warns a caller, so a card has to be checked before it is exported as
    // text.
    EXPECT_EQ(describe(back.errors), "no error");
    EXPECT_EQ(describe(back.cards), (std::vector<std::string>{"A|x", "y|z"}));
}

// Uses the default import, without keepLines, so the aim is the same wording and not the same
// lines: verses come back joined and with single spaces, while the leading spaces of a reference
// survive.
TEST(RoundTrip, ExportsReadBackInTheirOwnFormats) {
    // The comma and quotes in both reference and verse exercise CSV and JSON quoting, and show
    // that TSV and text pass them through untouched.
    const std::vector<Card> cards = {card("A, \"1\"", {"one,", "\"two\"", "three"}),
                                     card("  B", {"x  y"})};
    const std::vector<std::string> expected = {"A, \"1\"|one, \"two\" three", "  B|x y"};
    // Crib is left out because it keeps only parts of the words and the importer refuses it.
    for (Format format : {Format::Text, Format::Tsv, Format::Csv, Format::Json}) {
        SCOPED_TRACE(static_cast<int>(format));
        const ImportResult back = importCards(exportCards(cards, format), options(format));
        EXPECT_EQ(describe(back.errors), "no error");
        EXPECT_EQ(describe(back.cards), expected);
    }
}

TEST(FormatForName, ChoosesByExtensionInAnyCase) {
    // Only the last extension counts, so "x.tsv.txt" is text, and a bare "json" without a dot is
    // no extension. A name that is nothing but an extension, ".csv", does count as one. The other
    // names shown, "-" among them, fall back to text.
    const std::pair<const char*, Format> cases[] = {
        {"verses.tsv", Format::Tsv}, {"VERSES.CSV", Format::Csv}, {"a.Json", Format::Json},
        {"-", Format::Text},         {"notes.txt", Format::Text}, {"json", Format::Text},
        {"x.tsv.txt", Format::Text}, {".csv", Format::Csv},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(formatForName(name), format) << name;
}

}  // namespace
}  // namespace vk::packtool
