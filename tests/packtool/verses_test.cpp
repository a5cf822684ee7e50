// The rules between the Bible library and a card, apart from any installed Bible.
#include "packtool/verses.h"

#include <gtest/gtest.h>

#include "platform/verse_markup.h"

namespace vk::packtool {
namespace {

TEST(CardReference, ShortNamesUpperCasedWithRanges) {
    struct Case {
        Passage passage;
        bool keepCase;
        std::string reference;
    };
    const auto passage = [](std::string book, int c1, int v1, int c2, int v2,
                            std::string lastBook = "") {
        Passage p;
        p.firstBook = book;
        p.lastBook = lastBook.empty() ? book : lastBook;
        p.firstChapter = c1;
        p.firstVerse = v1;
        p.lastChapter = c2;
        p.lastVerse = v2;
        return p;
    };
    const Case cases[] = {
        {passage("John", 3, 16, 3, 16), false, "JOHN 3:16"},
        {passage("1Cor", 13, 4, 13, 7), false, "1COR 13:4-7"},
        {passage("Ps", 119, 105, 119, 105), true, "Ps 119:105"},
        {passage("John", 3, 16, 4, 2), false, "JOHN 3:16-4:2"},
        {passage("John", 21, 25, 1, 1, "Acts"), false, "JOHN 21:25-ACTS 1:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(cardReference(c.passage, c.keepCase), c.reference);
}

TEST(PlainVerseText, ParagraphMarksAndWhiteSpace) {
    EXPECT_EQ(plainVerseText({"\xC2\xB6 For God so loved the world. ", " And\nthen\t\tmore. "}),
              "For God so loved the world. And then more.");
    EXPECT_EQ(plainVerseText({"", "  "}), "");
}

TEST(VerseMarkup, NotesAndTitlesLeaveASpace) {
    const std::pair<std::string, std::string> cases[] = {
        {"only born</q><note placement=\"foot\">The phrase <w>x</w></note><q>Son",
         "only born</q> <q>Son"},
        {"<title type=\"psalm\">A <w>Psalm</w>.</title>The LORD", " The LORD"},
        {"a<note n=\"1\"/>b", "a b"},
        {"<notes>kept</notes>", "<notes>kept</notes>"},
        {"word<RF>a footnote<Rf>word", "word word"},
        {"torn <note placement", "torn "},
        {"open <note>never closed", "open  "},
    };
    for (const auto& [markup, expected] : cases) EXPECT_EQ(withoutNotesAndTitles(markup), expected);
}

TEST(PassageCard, WrappedLikeAnImportOrRefusedWithTheReason) {
    Passage p;
    p.text = "Jn 11:35";
    p.firstBook = p.lastBook = "John";
    p.firstChapter = p.lastChapter = 11;
    p.firstVerse = p.lastVerse = 35;
    p.verses = {"\xC2\xB6 Jesus  wept.",
                "\xC2\xB6"
                "Amen."};
    const PassageCard made = passageCard(p, false);
    ASSERT_TRUE(made.card) << made.error;
    EXPECT_EQ(made.card->reference, "JOHN 11:35");
    EXPECT_EQ(made.card->lines[0], "Jesus wept. Amen.");
    EXPECT_EQ(made.card->lines[1], "");

    p.verses = {std::string(6 * 71, 'a')};
    EXPECT_EQ(passageCard(p, false).error, "verse longer than six lines of 70 characters");
    p.verses = {" \xC2\xB6 "};
    EXPECT_EQ(passageCard(p, false).error, "empty verse");

    // A book's name from a locale file is one field whatever it holds: a line break in it
    // once cut the card into a reference "5:3" and a verse of the rest.
    p.verses = {"Jesus wept."};
    p.firstBook = p.lastBook = "5:3\nJohn";
    const PassageCard broken = passageCard(p, true);
    EXPECT_FALSE(broken.card);
    EXPECT_NE(broken.error.find("U+000A"), std::string::npos) << broken.error;
    p.firstBook = p.lastBook = "#Jn";
    const PassageCard hashed = passageCard(p, true);
    ASSERT_TRUE(hashed.card) << hashed.error;
    EXPECT_EQ(hashed.card->reference, "#Jn 11:35");
    EXPECT_EQ(hashed.card->lines[0], "Jesus wept.");
}

TEST(ChooseBible, ByNameOrTheOnlyOne) {
    const std::vector<BibleInfo> two = {{"KJV", "engKJV2006eb", "en", "King James Version"},
                                        {"WEB", "engWEB2015eb", "en", "World English Bible"}};
    EXPECT_EQ(chooseBible(two, "kjv").moduleName, "engKJV2006eb");
    EXPECT_EQ(chooseBible(two, "ENGweb2015EB").moduleName, "engWEB2015eb");
    EXPECT_EQ(chooseBible({two[1]}, "").moduleName, "engWEB2015eb");
    const BibleChoice several = chooseBible(two, "");
    EXPECT_TRUE(several.moduleName.empty());
    EXPECT_NE(several.error.find("KJV\tengKJV2006eb"), std::string::npos) << several.error;
    EXPECT_NE(chooseBible({}, "").error.find("sword-text-kjv"), std::string::npos);
    EXPECT_NE(chooseBible(two, "NIV").error.find("no Bible named NIV"), std::string::npos);
}

TEST(ReferenceLines, CommentsAndBlankLinesSkipped) {
    const auto lines =
        referenceLines("# March\nJohn 3:16  # the gospel\n\n  Rom 6:23; 8:28\r\n#\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 2);
    EXPECT_EQ(lines[0].text, "John 3:16");
    EXPECT_EQ(lines[1].line, 4);
    EXPECT_EQ(lines[1].text, "Rom 6:23; 8:28");
}

}  // namespace
}  // namespace vk::packtool
