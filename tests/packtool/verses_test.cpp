// The rules between the Bible library and a card, apart from any installed Bible: reading
// references against a table of books, the plain text of module markup, and the cards of
// passages.
#include "packtool/verses.h"

#include <gtest/gtest.h>

#include <map>

#include "formats/verse_markup.h"
#include "packtool/references.h"
#include "text/cp437.h"

namespace vk::packtool {
namespace {

// A few books of the King James versification, with English and Spanish names.
class TableBooks : public BookIndex {
  public:
    // Names match exactly, case included, and the first entry that fits wins. The last field tells
    // which language matched: "Juan" yields true and "John" false. shortName takes the same kind
    // of flag, which is how a reference typed in Spanish comes back as "JUAN 3:16" and one typed
    // in English as "JOHN 3:16".
    std::optional<Book> findBook(const std::string& name) const override {
        for (const Entry& e : kBooks) {
            if (name == e.english || name == e.abbreviation)
                return Book{e.number, e.abbreviation, false};
            if (name == e.spanish) return Book{e.number, e.spanish, true};
        }
        return std::nullopt;
    }
    std::string shortName(int book, bool ownLanguage) const override {
        const Entry* e = entry(book);
        return e ? (ownLanguage ? e->spanish : e->abbreviation) : "";
    }
    int bookCount() const override { return 66; }
    // A book number outside the table counts as one chapter, in step with the ten verses
    // verseCount gives it. findBook never returns such a number, so these defaults matter just to
    // code that goes through books by number up to bookCount().
    int chapterCount(int book) const override {
        const Entry* e = entry(book);
        return e ? static_cast<int>(e->verses.size()) : 1;
    }
    int verseCount(int book, int chapter) const override {
        const Entry* e = entry(book);
        if (!e) return 10;
        // Chapters are numbered from 1 and the vector from 0. The range check comes first, so
        // chapter 0 or 22 of John gives 0 verses instead of an index outside the vector.
        return chapter >= 1 && chapter <= chapterCount(book) ? e->verses[chapter - 1] : 0;
    }

  private:
    struct Entry {
        int number;
        std::string english, abbreviation, spanish;
        std::vector<int> verses;  // of each chapter
    };
    // The pointer leads into kBooks, so it is good as long as this object lives. Null means the
    // number is not in the table, and the callers above each test for it.
    const Entry* entry(int book) const {
        for (const Entry& e : kBooks)
            if (e.number == book) return &e;
        return nullptr;
    }
    // The expected results below depend on these counts. Psalms is simplified to 150 chapters of 6
    // verses, hence "PS 23:1-6 (6)", and Acts has just two chapters. 3 John and Jude have a single
    // chapter, which makes "Jude 24-25" a pair of verses and not of chapters.
    const std::vector<Entry> kBooks = {
        {19, "Psalm", "Ps", "Sal", std::vector<int>(150, 6)},
        {43, "John", "John", "Juan", {51, 25, 36, 54, 47, 71, 53, 59, 41, 42, 57,
                                      50, 38, 31, 27, 33, 26, 40, 42, 31, 25}},
        {44, "Acts", "Acts", "Hechos", {26, 47}},
        {64, "3 John", "3John", "3 Juan", {14}},
        {65, "Jude", "Jude", "Judas", {25}},
    };
};

// "JOHN 3:16-18" for what a reference resolves to, or its error.
std::string resolved(const std::vector<std::string>& list) {
    const TableBooks books;
    // One context serves the whole list, so a later piece can lean on an earlier one, even across
    // strings: after "John 3:16", the separate entry "17-18" resolves to John 3:17-18. Created
    // inside the loop, it would lose the book and chapter.
    ReferenceContext context;
    std::string out;
    for (const std::string& text : list) {
        for (const ReferencePiece& piece : referencePieces(text)) {
            const Resolved r = resolveReference(piece.text, books, context);
            if (!out.empty()) out += "; ";
            // A failed piece adds its column and message, and the loop goes on, so pieces after it
            // still show up: "Hezekiah 1:1, John 3:16" gives an error followed by a resolved
            // verse.
            if (!r.error.empty()) {
                out += std::to_string(piece.column) + ": " + r.error;
                continue;
            }
            std::vector<Verse> verses;
            for (const ResolvedVerse& v : r.verses) verses.push_back({v.position, v.bookName, ""});
            // The reference shows just the two ends of a passage, so the count is added to check
            // what lies between. John 3:16-4:2 must give 23: verses 16 to 36 are 21, and two more
            // come from chapter 4.
            out += cardReference(verses, {}) + " (" + std::to_string(verses.size()) + ")";
        }
    }
    return out;
}

// The two huge numbers are 2^32 + 1 and 2^32 + 16. Cut to 32 bits they would become chapter 1 and
// verse 16, which exist, so they must be refused with the number as typed. "John 1-21" is over the
// limit because the table's chapters add up to 879 verses.
TEST(References, ReadAsTypedAndCheckedAgainstTheBible) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"John 3:16"}, "JOHN 3:16 (1)"},
        {{" John  3 : 16 - 18 "}, "JOHN 3:16-18 (3)"},
        {{"John 3.16"}, "JOHN 3:16 (1)"},
        {{"John 3:16-4:2"}, "JOHN 3:16-4:2 (23)"},
        {{"John 21:25-Acts 1:1"}, "JOHN 21:25-ACTS 1:1 (2)"},
        {{"Ps 23"}, "PS 23:1-6 (6)"},
        {{"Ps 23-24"}, "PS 23:1-24:6 (12)"},
        {{"John 3:16, 18; 4:2; Ps 23; 24"},
         "JOHN 3:16 (1); JOHN 3:18 (1); JOHN 4:2 (1); PS 23:1-6 (6); PS 24:1-6 (6)"},
        {{"John 3:16", "17-18"}, "JOHN 3:16 (1); JOHN 3:17-18 (2)"},
        // One chapter: its numbers are verses.
        {{"Jude 24-25"}, "JUDE 1:24-25 (2)"},
        {{"3 John 4"}, "3JOHN 1:4 (1)"},
        {{"Jude 1:24-25; 3 Juan 4"}, "JUDE 1:24-25 (2); 3 JUAN 1:4 (1)"},
        {{"Juan 3:16", "Sal 23:1"}, "JUAN 3:16 (1); SAL 23:1 (1)"},
        // Refused, each with its column.
        {{"3:16"}, "1: reference without a book (as in John 3:16)"},
        {{"Hezekiah 1:1, John 3:16"}, "1: not a book this Bible knows; JOHN 3:16 (1)"},
        {{"John 3:17-16"}, "1: the range ends before it starts"},
        {{"John 4:1-3:16"}, "1: the range ends before it starts"},
        {{"John 3:16-"}, "1: the range has no end"},
        {{"John 3:16 -  "}, "1: the range has no end"},
        {{"John 3:"}, "1: a verse number must follow \":\""},
        {{"John 22:1"}, "1: no chapter 22 in John (it has 21)"},
        {{"John 3:37"}, "1: no verse 37 in John 3 (it has 36)"},
        {{"John 0:1"}, "1: no chapter 0 in John (it has 21)"},
        {{"John 4294967297:1"}, "1: no chapter 4294967297 in John (it has 21)"},
        {{"John 3:4294967312"}, "1: no verse 4294967312 in John 3 (it has 36)"},
        {{"John"}, "1: reference without a chapter and verse"},
        {{"Rom 8:28ff"}, "1: not a reference (such as John 3:16, John 3:16-18 or John 3)"},
        {{"John 1-21"}, "1: a range of more than 400 verses"},
        {{"John 3:16" + std::string(2100, '0')}, "1: reference longer than 100 characters"},
        {{"John \xFF"}, "1: invalid UTF-8"},
        {{"John 3:16;  ;Jude 1\t2"},
         "JOHN 3:16 (1); 14: not a reference (such as John 3:16, John "
         "3:16-18 or John 3)"},
    };
    // The label is cut to 40 characters because one of the inputs is over two thousand long.
    for (const auto& [list, expected] : cases)
        EXPECT_EQ(resolved(list), expected) << list.front().substr(0, 40);
}

TEST(References, PiecesKeepTheirColumns) {
    // Columns count characters from 1, not bytes. The Ψ takes two bytes in UTF-8, so counting
    // bytes would put "Rom" at 19 instead of 18. The nothing between the two commas makes no
    // piece, and the spaces around a piece are left out of its text.
    const auto pieces = referencePieces("  Jn 3:16;Ψ 1 ,, Rom 6:23  ");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].column, 3);
    EXPECT_EQ(pieces[0].text, "Jn 3:16");
    EXPECT_EQ(pieces[1].column, 11);
    EXPECT_EQ(pieces[1].text, "Ψ 1");
    EXPECT_EQ(pieces[2].column, 18);
    EXPECT_EQ(pieces[2].text, "Rom 6:23");
}

// Every verse made here is in book number 1, whatever its name, so a passage that spans books has
// to set position.book itself.
Verse verse(std::string book, int chapter, int number, std::string text = "") {
    return {{1, chapter, number}, std::move(book), std::move(text)};
}

TEST(CardReference, ShortNamesInTheCapitalsOfTheirPack) {
    const CardStyle keepCase{.keepCase = true};
    const CardStyle unicode{.unicode = true};
    // The ó of "1 Cró" stays small in a classic reference because code page 437 has ó but no Ó,
    // while é has its capital there and "Gén" becomes "GÉN".
    const struct {
        std::vector<Verse> verses;
        CardStyle style;
        std::string reference;
    } cases[] = {
        {{verse("John", 3, 16)}, {}, "JOHN 3:16"},
        {{verse("1Cor", 13, 4), verse("1Cor", 13, 7)}, {}, "1COR 13:4-7"},
        {{verse("Ps", 119, 105)}, keepCase, "Ps 119:105"},
        {{verse("John", 3, 16), verse("John", 4, 2)}, {}, "JOHN 3:16-4:2"},
        {{verse("Gén", 1, 1), verse("Gén", 1, 2)}, {}, "GÉN 1:1-2"},
        {{verse("1 Cró", 1, 1)}, {}, "1 CRó 1:1"},
        // A Unicode card has every capital there is; the code page has few.
        {{verse("Иоанна", 3, 16)}, unicode, "ИОАННА 3:16"},
        {{verse("Иоанна", 3, 16)}, {}, "Иоанна 3:16"},
        {{verse("1 Cró", 1, 1)}, unicode, "1 CRÓ 1:1"},
        {{verse("Ἰω", 1, 1), verse("Ἰω", 1, 9)}, unicode, "ἸΩ 1:1-9"},
        {{verse("요한", 3, 16)}, unicode, "요한 3:16"},
        {{verse("Cro\u0301", 1, 1)}, unicode, "CR\u00d3 1:1"},  // in NFC
        {{verse("Иоанна", 3, 16)}, {.keepCase = true, .unicode = true}, "Иоанна 3:16"},
        // Left for the importer to refuse, not hidden behind U+FFFD.
        {{verse("Jn\xFF", 1, 1)}, unicode, "Jn\xFF 1:1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardReference(c.verses, c.style), c.reference) << c.verses[0].bookName;
    std::vector<Verse> books = {verse("John", 21, 25), verse("Acts", 1, 1)};
    // With different book numbers, the end of the range is written with its own book name and
    // chapter.
    books[1].position.book = 2;
    EXPECT_EQ(cardReference(books, {}), "JOHN 21:25-ACTS 1:1");
}

TEST(PlainVerseText, ParagraphMarksAndWhiteSpace) {
    // The verse arrives as two strings. The paragraph mark goes, and the spaces at the join, the
    // line break and the two tabs each come out as one space.
    EXPECT_EQ(plainVerseText({"\xC2\xB6 For God so loved the world. ", " And\nthen\t\tmore. "}),
              "For God so loved the world. And then more.");
    EXPECT_EQ(plainVerseText({"", "  "}), "");
}

TEST(VerseMarkup, NothingButTheVersesOwnText) {
    const struct {
        const char* name;
        // A plain function pointer, so that one table can run several steps. verseContent has to
        // be wrapped in a lambda that builds a std::string to fit this signature; a lambda without
        // captures converts to the pointer.
        std::string (*step)(std::string_view);
        std::string markup;
        // A removed note or title leaves a space, or the words beside it would run together as
        // "bornSon". Before a comma it leaves none. A tag that is torn or never closed takes the
        // rest of the text with it, and "<notes>" is kept because its name merely begins like
        // "note".
        std::string expected;
    } cases[] = {
        {"a note between words", withoutNotesAndTitles,
         "only born</q><note placement=\"foot\">The phrase <w>x</w></note><q>Son",
         "only born</q> <q>Son"},
        {"a psalm's title", withoutNotesAndTitles,
         "<title type=\"psalm\">A <w>Psalm</w>.</title>The LORD", " The LORD"},
        {"an empty note", withoutNotesAndTitles, "a<note n=\"1\"/>b", "a b"},
        {"no note", withoutNotesAndTitles, "<notes>kept</notes>", "<notes>kept</notes>"},
        {"GBF footnote and title", withoutNotesAndTitles, "<TS>Head<Ts>word<RF>a footnote<Rf>word",
         " word word"},
        {"torn tag", withoutNotesAndTitles, "torn <note placement", "torn "},
        {"never closed", withoutNotesAndTitles, "open <note>never closed", "open "},
        {"a note before a comma", withoutNotesAndTitles, "he<note>x</note></w>, and",
         "he</w>, and"},
        {"the end of Revelation and the glossary after it",
         [](std::string_view m) { return std::string(verseContent(m)); },
         "saints. Amen.  <chapter eID=\"Rev.22\"/><div eID=\"g1\" type=\"x-p\"/> <div "
         "eID=\"g2\" osisID=\"Rev\" type=\"book\"/> <div sID=\"g3\" type=\"glossary\"/>Abaddon",
         "saints. Amen.  <chapter eID=\"Rev.22\"/><div eID=\"g1\" type=\"x-p\"/> "},
        {"a chapter's end inside an entry is no end (the WEB's Greek Esther)",
         [](std::string_view m) { return std::string(verseContent(m)); },
         "my fear.]  <chapter eID=\"EsthGr.4\"/> While they",
         "my fear.]  <chapter eID=\"EsthGr.4\"/> While they"},
        {"a book's end alone", [](std::string_view m) { return std::string(verseContent(m)); },
         "Amen. <div canonical='true' eID='x' type='book'/>Glossary", "Amen. "},
        {"a paragraph's end is no end",
         [](std::string_view m) { return std::string(verseContent(m)); },
         "sin. <div eID=\"gen1\" type=\"x-p\"/> Now to him",
         "sin. <div eID=\"gen1\" type=\"x-p\"/> Now to him"},
        {"Strong's numbers taken off words", renderableMarkup,
         "<w lemma=\"strong:G4314 G3588\">al</w> <w lemma=\"strong:G3962\"/><note>n</note>x",
         "<w>al</w> <w/> x"},
        {"tags a renderer left", withoutTags,
         "al <G3588> Padre, sino <G3361> por mí. mirándolos <G0846>, dice x<G1>y <b>z</b> 1 < 2",
         "al Padre, sino por mí. mirándolos, dice xy z 1 < 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.step(c.markup), c.expected) << c.name;
}

// "REFERENCE|line|line" for each card.
std::vector<std::string> described(const std::vector<Card>& cards) {
    std::vector<std::string> out;
    for (const Card& card : cards) {
        // Reading the reference as code page 437 suits classic cards. The Unicode card further
        // down is compared by its reference field directly.
        std::string text = cp437::toUtf8(card.reference);
        // Empty lines are skipped, so an expected value lists just the lines that hold text.
        for (const std::string& line : card.lines)
            if (!line.empty()) text += "|" + cp437::toUtf8(line);
        out.push_back(text);
    }
    return out;
}

TEST(PassageCards, OneCardOrAsManyFullCardsAsItTakes) {
    // Each verse takes two lines: three make a card.
    const std::string w60(60, 'w');
    // A verse is a number, 60 letters and 41 more characters. "1 " and the 60 letters make 62, and
    // adding the rest would pass 70, so the line breaks there. The next verse's number still fits
    // after the 41, which is why " 2" ends the second line below.
    const std::string x40 = std::string(40, 'x') + ".";
    std::vector<Verse> psalm;
    for (int v = 1; v <= 6; ++v)
        psalm.push_back(verse("Ps", 23, v, std::to_string(v) + " " + w60 + " " + x40));

    PassageCards one = passageCards(std::span(psalm).first(2), {}, false);
    EXPECT_EQ(described(one.cards), (std::vector<std::string>{"PS 23:1-2|1 " + w60 + "|" + x40 +
                                                              " 2|" + w60 + "|" + x40}));

    // Six verses need twelve lines, twice what a card holds. Without splitting the whole passage
    // is refused and no partial card is returned.
    PassageCards refused = passageCards(psalm, {}, false);
    EXPECT_TRUE(refused.cards.empty());
    EXPECT_EQ(refused.error,
              "verse longer than six lines of 70 characters (--split makes several cards)");

    PassageCards split = passageCards(psalm, {}, true);
    ASSERT_EQ(split.error, "");
    ASSERT_EQ(split.cards.size(), 2u);
    EXPECT_EQ(split.cards[0].reference, "PS 23:1-3");
    EXPECT_EQ(split.cards[1].reference, "PS 23:4-6");

    // Verse 9 has 531 characters and six lines of 70 hold 420, so it fits no card even by itself.
    // The refusal names that verse alone, drops the hint about --split, and returns no card for
    // verse 8 although it would fit.
    std::vector<Verse> tooLong = {
        verse("Esth", 8, 8, "x"),
        verse("Esth", 8, 9, std::string(500, 'y') + " " + std::string(30, 'y'))};
    PassageCards alone = passageCards(tooLong, {}, true);
    EXPECT_TRUE(alone.cards.empty());
    EXPECT_EQ(alone.reference, "ESTH 8:9");
    EXPECT_EQ(alone.error, "verse longer than six lines of 70 characters");

    std::vector<Verse> spanish = {verse("Sal", 23, 1, "JEHOVÁ es mi pastor")};
    EXPECT_EQ(passageCards(spanish, {}, false).error,
              "character U+00C1 cannot be stored in a classic pack (--fold writes it as A; a .PKU "
              "pack holds it)");
    // The second flag turns on folding, which writes Á as A; the same verse was refused just above
    // without it.
    EXPECT_EQ(described(passageCards(spanish, {false, true}, false).cards),
              (std::vector<std::string>{"SAL 23:1|JEHOVA es mi pastor"}));

    // A Unicode card's reference in Unicode's capitals, as is the one a refusal names.
    std::vector<Verse> russian = {verse("Иоанна", 3, 16, "Ибо так возлюбил Бог мир"),
                                  verse("Иоанна", 3, 17, std::string(500, 'y'))};
    const CardStyle unicode{.unicode = true};
    // at(0) throws if no card was made, which fails the test instead of reading past an empty
    // vector.
    EXPECT_EQ(passageCards(std::span(russian).first(1), unicode, false).cards.at(0).reference,
              "ИОАННА 3:16");
    // Verse 17 is too long, but without splitting the refusal names the whole passage, 16-17.
    EXPECT_EQ(passageCards(russian, unicode, false).reference, "ИОАННА 3:16-17");

    // A book's name from a locale file is one field whatever it holds: a line break in it
    // once cut the card into a reference "5:3" and a verse of the rest.
    std::vector<Verse> broken = {verse("5:3\nJohn", 11, 35, "Jesus wept.")};
    EXPECT_NE(passageCards(broken, {true, false}, false).error.find("U+000A"), std::string::npos);
    // A "#" at the start of a book name stays in the reference as an ordinary character.
    std::vector<Verse> hashed = {verse("#Jn", 11, 35, "\xC2\xB6 Jesus  wept.")};
    EXPECT_EQ(described(passageCards(hashed, {true, false}, false).cards),
              (std::vector<std::string>{"#Jn 11:35|Jesus wept."}));
}

TEST(ChooseBible, ByNameOrTheOnlyOne) {
    const std::vector<BibleInfo> two = {{"KJV", "engKJV2006eb", "en", "King James Version"},
                                        {"WEB", "engWEB2015eb", "en", "World English Bible"}};
    // The abbreviation and the module name both work, in any mixture of capitals. An empty name is
    // enough when a single Bible is installed; with two, the choice stays empty and the error
    // lists them as abbreviation, tab, module name.
    EXPECT_EQ(chooseBible(two, "kjv").moduleName, "engKJV2006eb");
    EXPECT_EQ(chooseBible(two, "ENGweb2015EB").abbreviation, "WEB");
    EXPECT_EQ(chooseBible({two[1]}, "").moduleName, "engWEB2015eb");
    const BibleChoice several = chooseBible(two, "");
    EXPECT_TRUE(several.moduleName.empty());
    EXPECT_NE(several.error.find("KJV\tengKJV2006eb"), std::string::npos) << several.error;
    EXPECT_NE(chooseBible({}, "").error.find("sword-text-sparv"), std::string::npos);
    EXPECT_NE(chooseBible(two, "NIV").error.find("no Bible named NIV"), std::string::npos);
}

TEST(ReferenceLines, CommentsAndBlankLinesSkippedColumnsKept) {
    const auto lines =
        referenceLines("# March\nJohn 3:16  # the gospel\n\n  Rom 6:23;\t8:28\r\n#\n \t\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 2);
    EXPECT_EQ(lines[0].text, "John 3:16  ");
    EXPECT_EQ(lines[1].line, 4);
    EXPECT_EQ(lines[1].text, "  Rom 6:23;\t8:28");
}

}  // namespace
}  // namespace vk::packtool
