// What the reveal shows of a typed answer beside the card: the letters that differ, the shades
// of each word on both sides, the answer laid out in rows too small for it, and the verdict's
// line however large its counts.
#include "drill/typed_compare.h"

#include <gtest/gtest.h>

#include "drill/typed_answer.h"

namespace vk {
namespace {

// The runs as the text shows them: a letter that differs in capitals' place as "^", the
// others as ".".
std::string underline(std::string_view text, const std::vector<ShadedRun>& runs) {
    std::string out(text.size(), '.');
    for (const ShadedRun& run : runs)
        out.replace(static_cast<std::size_t>(run.offset), static_cast<std::size_t>(run.length),
                    static_cast<std::size_t>(run.length), '^');
    return out;
}

TEST(DifferingLetters, MarksWhatTheOtherHasNot) {
    struct Case {
        const char* name;
        PackKind kind;
        const char* card;
        const char* typed;
        const char* cardMarks;
        const char* typedMarks;
        bool alike;
    };
    const Case cases[] = {
        {"a letter wrong", PackKind::Classic, "fortalece", "fortalese", ".......^.", ".......^.",
         true},
        {"a letter left out", PackKind::Classic, "believeth", "believeh", ".......^.", "........",
         true},
        {"a letter too many", PackKind::Classic, "faith", "faitth", ".....", "....^.", true},
        {"two swapped", PackKind::Classic, "world", "wrold", ".^...", "..^..", true},
        {"case and code page accents do not count", PackKind::Classic, "\x90lan", "ELAN", "....",
         "....", true},
        {"a wrong word alike", PackKind::Classic, "whosoever", "whoever", "...^^....", ".......",
         true},
        {"a wrong word not alike", PackKind::Classic, "sixth", "gift", "^.^.^", "^.^.", false},
        {"nothing in common", PackKind::Classic, "Son", "ram", "^^^", "^^^", false},
        {"Unicode accents and case", PackKind::Unicode, "JEHOV\xc3\x81", "jehova", ".......",
         "......", true},
        {"a wide syllable", PackKind::Unicode, "\xec\x84\xb8\xec\x83\x81",
         "\xec\x83\x88\xec\x83\x81", "^^^...", "^^^...", true},
    };
    for (const Case& c : cases) {
        const LetterDifference d = differingLetters(c.card, c.typed, c.kind);
        EXPECT_EQ(underline(c.card, d.first), c.cardMarks) << c.name;
        EXPECT_EQ(underline(c.typed, d.second), c.typedMarks) << c.name;
        EXPECT_EQ(d.alike(), c.alike) << c.name;
    }
}

// The reveal's shades of one check, both sides.
struct Compared {
    std::vector<std::string> lines;
    std::string typed;
    WordCheck check;
    AnswerShades shades;

    Compared(std::vector<std::string> verse, std::string answer, PackKind kind = PackKind::Classic)
        : lines(std::move(verse)), typed(std::move(answer)) {
        check = checkWords(wordsOfLines(lines, kind), typed, kind);
        shades = shadeAnswer(check, lines, typed, kind);
    }
};

// A word's runs as letters: "s" slip, "m" missed, "l" a letter that differs; nothing for a
// word drawn plain.
std::string shadesOf(const std::vector<ShadedRun>& runs) {
    std::string out;
    for (const ShadedRun& run : runs)
        out.append(static_cast<std::size_t>(run.length), run.shade == Shade::Slip     ? 's'
                                                         : run.shade == Shade::Missed ? 'm'
                                                         : run.shade == Shade::Letter ? 'l'
                                                                                      : 'p');
    return out;
}

TEST(ShadeAnswer, EachSideShowsWhatTheOtherHasNot) {
    // A slip, a wrong word alike its own, one not alike, one left out and one extra.
    const Compared c({"Todo lo puedo en Cristo que me fortalece"},
                     "todo lo pude en Cristo siempre me fortalese hoy");
    const std::vector<std::string> card = {"", "", "mmlml", "", "", "mmm", "", "sssssssls"};
    ASSERT_EQ(c.shades.card.size(), card.size());
    for (std::size_t i = 0; i < card.size(); ++i)
        EXPECT_EQ(shadesOf(c.shades.card[i]), card[i]) << c.check.words[i].key;
    const std::vector<std::string> typed = {"",        "", "mmml",      "",   "",
                                            "mmmmmmm", "", "sssssssls", "mmm"};
    ASSERT_EQ(c.shades.typed.size(), typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i)
        EXPECT_EQ(shadesOf(c.shades.typed[i]), typed[i]) << c.check.typed[i].key;
}

// The rows as text, each piece at its place, and the shades of the differing words.
std::vector<std::string> rowsOf(const std::vector<RowPiece>& pieces, int rows, int width) {
    std::vector<std::string> out(static_cast<std::size_t>(rows), std::string(width, ' '));
    for (const RowPiece& piece : pieces) {
        std::string& row = out.at(static_cast<std::size_t>(piece.row));
        EXPECT_LE(piece.column + static_cast<int>(piece.text.size()), width) << piece.text;
        row.replace(static_cast<std::size_t>(piece.column), piece.text.size(), piece.text);
    }
    return out;
}

TEST(AnswerRows, TheWholeAnswerWhereItFits) {
    const Compared c({"Jesus wept."}, "Jesus  wpet. truly");
    const std::vector<RowPiece> pieces = answerRows(c.typed, c.check, c.shades, 1, 30);
    EXPECT_EQ(rowsOf(pieces, 1, 30)[0], "Jesus wpet. truly             ");
    // The slip with its swapped letters, the full stop after it as typed, the extra word.
    std::string shades;
    for (const RowPiece& piece : pieces)
        shades += piece.text + ":" + std::string(1, "psml"[static_cast<int>(piece.shade)]) + " ";
    EXPECT_EQ(shades, "Jesus:p wp:s e:l t:s .:p truly:m ");
}

TEST(AnswerRows, RightWordsFarFromADifferenceGiveWay) {
    struct Case {
        const char* name;
        std::vector<std::string> verse;
        const char* typed;
        int rows, width;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"wrapped at words",
         {"one two three four five six seven"},
         "one two three four five six seven",
         2,
         20,
         {"one two three four  ", "five six seven      "}},
        {"the nearest right words kept",
         {"one two three four five six seven eight nine ten eleven twelve"},
         "one two three four five six seven eight nine tenn eleven twelve",
         1,
         30,
         {"... nine tenn eleven ...      "}},
        {"a left-out word keeps the words beside it",
         {"one two three four five six seven eight nine ten eleven twelve"},
         "one two three four five seven eight nine ten eleven twelve",
         1,
         30,
         {"... four five seven eight ... "}},
        {"a short run of right words is kept whole",
         {"a b c d e f g"},
         "a b x d e f g",
         1,
         9,
         {"a b x ..."}},
        {"too many differences end the rows",
         {"aa bb cc dd ee ff gg hh"},
         "xx yy zz ww vv uu tt ss",
         2,
         10,
         {"xx yy zz  ", "ww vv ... "}},
        {"a word longer than a row is cut",
         {"short"},
         "abcdefghijklmnopqrstuvwxyz",
         3,
         10,
         {"abcdefghij", "klmnopqrst", "uvwxyz    "}},
        {"a word longer than the rows left is cut where they end",
         {"short"},
         "ab abcdefghijklmnopqrstuvwxyz cd",
         2,
         10,
         {"ab abcdefg", "hijklm ..."}},
        {"and where the row it would start on is full",
         {"short"},
         "ab cd ef ijklmnopqrstuvwxyz",
         2,
         6,
         {"ab cd ", "ef ..."}},
    };
    for (const Case& c : cases) {
        const Compared compared(c.verse, c.typed);
        EXPECT_EQ(
            rowsOf(answerRows(compared.typed, compared.check, compared.shades, c.rows, c.width),
                   c.rows, c.width),
            c.shown)
            << c.name;
    }
}

TEST(AnswerRows, AUnicodeAnswerIsMeasuredInColumns) {
    const Compared c({"\xed\x95\x98\xeb\x82\x98\xeb\x8b\x98\xec\x9d\xb4 \xec\x84\xb8\xec\x83\x81"},
                     "\xed\x95\x98\xeb\x82\x98\xeb\x8b\x98\xec\x9d\xb4 \xec\x83\x88\xec\x83\x81",
                     PackKind::Unicode);
    const std::vector<RowPiece> pieces =
        answerRows(c.typed, c.check, c.shades, 2, 10, PackKind::Unicode);
    // Eight columns and a space leave no room for four more; the wrong word's first syllable
    // differs, its second, two columns on, does not.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].column, 0);
    EXPECT_EQ(pieces[1].row, 1);
    EXPECT_EQ(pieces[1].column, 0);
    EXPECT_EQ(pieces[1].shade, Shade::Letter);
    EXPECT_EQ(pieces[2].column, 2);
    EXPECT_EQ(pieces[2].shade, Shade::Missed);
}

// The counts give up words, then "of", then "right" before the dots that lead to the verdict.
TEST(VerdictPrompt, LargeCountsKeepADotBeforeTheVerdict) {
    struct Case {
        int words, right, slips, extra;
        const char* line;
    };
    const Case cases[] = {
        {8, 7, 1, 0, " 7 of 8 words right, 1 slip.........VERDICT: CORRECT "},
        {25, 23, 1, 1, " 23 of 25 right, 1 slip, 1 extra..VERDICT: INCORRECT "},
        {120, 10, 12, 30, " 10/120 right, 12 slips, 30 extra.VERDICT: INCORRECT "},
        {210, 100, 105, 210, " 100/210, 105 slips, 210 extra....VERDICT: INCORRECT "},
    };
    for (const Case& c : cases) {
        TypedAnswer answer;
        answer.check.words.resize(static_cast<std::size_t>(c.words));
        answer.check.rightCount = c.right;
        answer.check.slipCount = c.slips;
        answer.check.extraCount = c.extra;
        answer.correct = answer.check.correct();
        EXPECT_EQ(verdictPrompt(answer)[0], c.line) << c.words;
    }
}

}  // namespace
}  // namespace vk
