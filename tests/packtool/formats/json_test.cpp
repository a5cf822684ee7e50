/*
 * Checks the JSON form of a pack: an array of card objects, each with a reference and either lines
 * or a verse. Import finds the place of a fault in the source text, even inside escaped strings. A
 * card of the wrong shape costs only itself, whereas a syntax error ends the reading and keeps the
 * cards before it. Export writes all six lines of a card, so that blank ones hold their position,
 * and turns control characters into escapes.
 */
#include <gtest/gtest.h>

#include "format_cases.h"
#include "packtool/formats.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

// Without keepLines the lines are joined and wrapped like a verse. With it each entry stays a
// line: trailing spaces go, leading spaces and inner blank lines stay. A verse has no lines to
// keep and is wrapped either way, its line end and tab counting as spaces. The upper option
// changes the reference alone: café becomes CAFÉ while the t of the verse stays small.
TEST(JsonFormat, ReadsLinesOrAVerse) {
    const Accepted cases[] = {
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
    expectAccepted(cases);
}

// The place depends on the fault. Something missing points at the opening brace of the card, a
// wrong value at the start of that value, an unknown or repeated key at the key, and a character
// that cannot be stored at that character or at the backslash of its escape. Faults of shape found
// before a syntax error are still reported, in order of place.
TEST(JsonFormat, RefusesWithThePlaceOfTheFault) {
    const Refused cases[] = {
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
    };
    expectRefused(cases);
}

// A wrong element is passed over and the next one read, so C arrives after two refusals. In the
// input cut short the last character is in column 42 and the error stands at 43, one past the end.
// Card A was complete by then and is kept.
TEST(JsonFormat, GoesOnAfterEachRefusedCard) {
    const ReadOn cases[] = {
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
    expectReadOn(cases);
}

TEST(JsonFormat, WritesEveryLineOfEachCard) {
    // The six empty lines of a card without text. They are written out rather than left off, so
    // each card in the file has the same shape.
    const char* jsonLines =
        "      \"\",\n      \"\",\n      \"\",\n      \"\",\n      \"\",\n      \"\"\n";
    // The leading space of the third line must survive, and an empty list of cards still has to
    // give a valid document.
    const Written cases[] = {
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
    };
    expectWritten(cases);
}

// A damaged field's controls leave as escapes, those JSON would let through as they are
// among them, so that the file tells a terminal nothing and a reader gets them back.
TEST(JsonFormat, WritesEveryControlAsAnEscape) {
    // Built directly, not through the card helper, which would take the text through a classic
    // record. This card holds UTF-8.
    const Card damaged{"E\x1b]0;T\x07",
                       {"del\x7f csi\u009b lines\u2028\u2029 tab\t", "", "", "", "", ""}};
    // The last argument marks the cards as Unicode, so the text is not read as code page bytes.
    const std::string json = exportCards({damaged}, Format::Json, true);
    EXPECT_NE(json.find("\"reference\": \"E\\u001b]0;T\\u0007\""), std::string::npos) << json;
    // JSON demands escapes only below U+0020. DEL, U+009B and the two separators could legally
    // stand as they are, so the writer has to pick them out itself; the tab gets its short form.
    EXPECT_NE(json.find("\"del\\u007f csi\\u009b lines\\u2028\\u2029 tab\\t\""), std::string::npos)
        << json;
    // Read for a Unicode pack with lines kept, so that neither the code page nor wrapping has a
    // part in the refusal.
    const ImportResult back =
        importCards(json, {.format = Format::Json, .keepLines = true, .unicode = true});
    // The count also guards the access to errors[0]. One refusal is expected although U+0007
    // follows in the same reference.
    ASSERT_EQ(back.errors.size(), 1u);  // read back as the character it was, and refused
    EXPECT_EQ(back.errors[0].message, "character U+001B cannot be stored in a pack");
}

}  // namespace
}  // namespace vk::packtool
