// Drills and retests answered by typing (--typed) and by first letters (--first-letters),
// on the in-memory console.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "formats/grade_history.h"
#include "formats/key_text.h"
#include "scenario.h"

namespace vk::test {
namespace {

constexpr int kCardColours = 0x70;
constexpr int kMarked = 0x4F;
constexpr int kSlipped = 0x60;
constexpr int kLetter = 0x4E;  // a letter of a slipped or wrong word that differs
// One empty row of the verse field, 70 columns from column 6. The field covers rows 8 to 13, so it
// holds 6 * 70 = 420 columns.
const std::string kDots70(70, '.');

// The lines have 11, 7 and 7 words, which gives the 25 in the verdict texts below.
const std::vector<std::string> kJohn316 = {
    "For God so loved the world, that he gave his only",
    "begotten Son, that whosoever believeth in him",
    "should not perish, but have everlasting life.",
};

// Tests that drive s write a pack first, then call startIn and drill in that order, and from there
// send keys and read the screen by row, column and width. The fixture is built anew for each test,
// so no marks or tones carry over.
class TypedDrillTest : public ::testing::Test {
  protected:
    // The mode is set before start(), so the program runs in it from the beginning. The closing x
    // brings it to the point where drill() can send its 1.
    void startIn(AnswerMode mode) {
        s.app.answerMode = mode;
        s.start();
        s.settle();
        s.keys("x");
    }
    // A drill of `pack` in direction "1" or "2", up to its first question.
    void drill(const std::string& pack, const std::string& direction) {
        // Direction 1 shows the reference and asks for the verse; 2 shows the verse and asks for
        // the reference.
        s.keys("1");
        s.keys(pack + "\r");
        s.keys(direction);
    }
    // Counts the 60 hertz tones since the scenario began. It is a running total, so a second
    // refusal in one test is expected as 2. A wrong first letter sounds the same tone and is
    // counted too.
    std::size_t refusals() const {
        return std::count_if(s.tones.tones.begin(), s.tones.tones.end(),
                             [](const ToneRecord& t) { return t.hertz == 60; });
    }
    // Reads the grades back from the file, not from the program's memory. A line that does not
    // parse is left out, and a file that cannot be opened gives an empty list, so check the size
    // before indexing.
    std::vector<GradeEvent> history() const {
        std::ifstream in(s.historyPath);
        std::vector<GradeEvent> events;
        for (std::string line; std::getline(in, line);)
            if (auto event = parseHistoryLine(line)) events.push_back(*event);
        return events;
    }
    Scenario s;
};

TEST_F(TypedDrillTest, TypingWrapsAtWordsAndErasesAcrossRows) {
    s.writeFile("J.PAK", packRecord("JOHN 3:16", kJohn316));
    startIn(AnswerMode::Typed);
    drill("J.PAK", "1");
    EXPECT_EQ(s.text(7, 36, 9), "JOHN 3:16");
    EXPECT_EQ(s.text(19, 15, 52), "          TYPE THE VERSE FROM MEMORY, THEN          ");
    EXPECT_EQ(s.text(20, 15, 52), std::string(52, ' '));
    EXPECT_EQ(s.text(21, 15, 52), "   PRESS ENTER TO CHECK YOUR ANSWER, OR F1 TO EXIT  ");
    EXPECT_EQ(s.attribute(19, 15), 0x30);
    for (int row = 8; row <= 13; ++row) EXPECT_EQ(s.text(row, 6, 70), kDots70) << row;
    EXPECT_EQ(s.attribute(8, 6), kCardColours);
    EXPECT_EQ(s.text(1, 38, 5), "J.PAK");

    const std::string first =
        "For God so loved the world, that he gave his only begotten Son, that ";
    s.keys(first + "whoso");  // "whoso" does not fit on the first row
    // The first part is 69 columns long, so a lone w would still fit in the 70th; the h does not,
    // and the whole word moves down, leaving one dot.
    EXPECT_EQ(s.text(8, 6, 70), first + ".");
    EXPECT_EQ(s.text(9, 6, 7), "whoso..");
    // Five of the six take "whoso"; the sixth takes the space that ended the first row, so 68 of
    // its 69 characters remain.
    s.keys("\b\b\b\b\b\b");  // back across the row
    EXPECT_EQ(s.text(8, 6, 70), first.substr(0, 68) + "..");
    EXPECT_EQ(s.text(9, 6, 70), kDots70);
    s.press(key::kLeft);  // Left erases too
    s.settle();
    EXPECT_EQ(s.text(8, 6, 70), first.substr(0, 67) + "...");
}

TEST_F(TypedDrillTest, CheckRevealMarksAndTheVerdictTakenByEnter) {
    s.writeFile("J.PAK", packRecord("JOHN 3:16", kJohn316));
    startIn(AnswerMode::Typed);
    drill("J.PAK", "1");
    // "begotten" left out, "whoever" for "whosoever" (a wrong word, not a missing and an extra
    // one), and the case and commas differ.
    s.keys(
        "for god so loved the world that he gave his only son that whoever believeth in him "
        "should not perish but have everlasting life\r");
    EXPECT_EQ(s.text(8, 6, 49), kJohn316[0]);
    EXPECT_EQ(s.text(9, 6, 45), kJohn316[1]);
    EXPECT_EQ(s.attribute(8, 6), kCardColours);
    EXPECT_EQ(s.attribute(9, 6), kMarked);  // begotten
    EXPECT_EQ(s.attribute(9, 13), kMarked);
    EXPECT_EQ(s.attribute(9, 14), kCardColours);  // the space after it
    EXPECT_EQ(s.attribute(9, 15), kCardColours);  // Son
    EXPECT_EQ(s.attribute(9, 25), kMarked);       // whosoever
    EXPECT_EQ(s.attribute(9, 33), kMarked);
    EXPECT_EQ(s.attribute(9, 34), kCardColours);
    EXPECT_EQ(s.text(19, 15, 53), " 23 of 25 words right.............VERDICT: INCORRECT ");
    EXPECT_EQ(s.text(20, 15, 53), " ENTER takes the verdict  1 - CORRECT  2 - INCORRECT ");
    EXPECT_EQ(s.text(21, 15, 53), " 3 - INSTANT review of verse......(repeat the verse) ");
    EXPECT_EQ(s.text(2, 61, 17), " VERSES LEFT = 1 ");
    s.keys("\r");
    EXPECT_EQ(s.app.s.askedCount, 1);
    EXPECT_EQ(s.app.s.correctCount, 0);
    EXPECT_EQ(s.app.s.refToVerseMark[1], CardStatus::Missed);
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    const std::vector<GradeEvent> events = history();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reference, "JOHN 3:16");
    EXPECT_EQ(events[0].grade, Grade::Missed);
    EXPECT_EQ(events[0].kind, GradeKind::Drill);
    EXPECT_EQ(events[0].direction, Direction::ReferenceToVerse);
}

TEST_F(TypedDrillTest, TheKeysAfterTheVerdict) {
    // Each way on from a reveal: Enter on CORRECT, 1 over INCORRECT (a typo the program
    // could not know about), 2 over CORRECT, and 3 to ask again with an empty field.
    s.writeFile("W.PAK", packRecord("JOHN 11:35", {"Jesus wept."}) +
                             packRecord("JOHN 11:35", {"Jesus wept."}));
    startIn(AnswerMode::Typed);
    drill("W.PAK", "1");
    s.keys("Jesus wept\r");
    EXPECT_EQ(s.text(19, 15, 53), " 2 of 2 words right.................VERDICT: CORRECT ");
    s.keys("a\r");  // other keys do nothing; Enter takes CORRECT
    EXPECT_EQ(s.app.s.correctCount, 1);
    s.keys("Jesus slept\r");
    EXPECT_EQ(s.text(19, 15, 53), " 1 of 2 words right...............VERDICT: INCORRECT ");
    s.keys("3");
    for (int row = 8; row <= 13; ++row) EXPECT_EQ(s.text(row, 6, 70), kDots70) << row;
    EXPECT_EQ(s.app.s.askedCount, 1);
    s.keys("Jesus slept\r");
    s.keys("1");
    EXPECT_EQ(s.app.s.askedCount, 2);
    EXPECT_EQ(s.app.s.correctCount, 2);
    EXPECT_EQ(s.text(2, 52, 4), "100%");
}

TEST_F(TypedDrillTest, AFullFieldAndTheSeparatorAreRefusedAndEscChecksAsItStands) {
    s.writeFile("J.PAK", packRecord("JOHN 3:16", kJohn316));
    startIn(AnswerMode::Typed);
    drill("J.PAK", "1");
    s.keys("\\");
    EXPECT_EQ(refusals(), 1u);
    EXPECT_EQ(s.text(8, 6, 1), ".");
    std::string word(9, 'x');
    for (int i = 0; i < 42; ++i) s.type(word + " ");  // seven words of ten a row
    s.settle();
    EXPECT_EQ(s.text(13, 6, 70), s.text(8, 6, 70));
    EXPECT_EQ(s.text(13, 66, 10), "xxxxxxxxx ");
    // Long after the first refusal's tone: a tone of its own.
    s.console.pressAt(s.clock.time + Micros(1000000), "y");
    s.settle();
    EXPECT_EQ(refusals(), 2u);
    s.keys("\b");
    EXPECT_EQ(s.text(13, 66, 10), "xxxxxxxxx.");
    s.keys("\x1b");
    EXPECT_EQ(s.text(19, 15, 53), " 0 of 25 words right, 17 extra....VERDICT: INCORRECT ");
    EXPECT_EQ(s.attribute(8, 6), kMarked);
}

TEST_F(TypedDrillTest, AnEmptyAnswerIsIDontKnow) {
    s.writeFile("W.PAK", packRecord("JOHN 11:35", {"Jesus wept."}));
    startIn(AnswerMode::Typed);
    drill("W.PAK", "1");
    s.keys("\x1b");
    // Nothing typed means nothing extra, and the text then leaves out that part instead of showing
    // a zero.
    EXPECT_EQ(s.text(19, 15, 53), " 0 of 2 words right...............VERDICT: INCORRECT ");
    EXPECT_EQ(s.text(8, 6, 12), "Jesus wept. ");
    EXPECT_EQ(s.attribute(8, 6), kMarked);
    EXPECT_EQ(s.attribute(8, 11), kCardColours);
    EXPECT_EQ(s.attribute(8, 12), kMarked);
    EXPECT_EQ(s.attribute(8, 16), kCardColours);  // the full stop stays in the card's colours
}

TEST_F(TypedDrillTest, VerseToReferenceAsksTheReferenceInAField) {
    s.writeFile("W.PAK", packCard("JOHN 11:35", "Jesus wept."));
    startIn(AnswerMode::Typed);
    drill("W.PAK", "2");
    EXPECT_EQ(s.text(8, 6, 11), "Jesus wept.");
    EXPECT_EQ(s.text(7, 36, 16), "............... ");
    EXPECT_EQ(s.text(19, 15, 52), "        TYPE THE REFERENCE FROM MEMORY, THEN        ");
    s.keys("john  11.35xxxxx");
    EXPECT_EQ(s.text(7, 36, 15), "john  11.35xxxx");
    EXPECT_EQ(refusals(), 1u);
    s.keys("\b\b\b\b\r");
    EXPECT_EQ(s.text(7, 36, 15), "JOHN 11:35     ");
    EXPECT_EQ(s.attribute(7, 36), kCardColours);
    EXPECT_EQ(s.text(19, 15, 53), " The reference is right.............VERDICT: CORRECT ");
    s.keys("3");
    s.keys("JOHN 11:36\r");
    EXPECT_EQ(s.text(19, 15, 53), " The reference is wrong...........VERDICT: INCORRECT ");
    EXPECT_EQ(s.attribute(7, 36), kMarked);
    EXPECT_EQ(s.attribute(7, 44), kMarked);
    EXPECT_EQ(s.attribute(7, 45), kLetter);  // 5 for 6
    EXPECT_EQ(s.attribute(7, 46), kCardColours);
    // What was typed stands under the card, its differing letter marked as well.
    EXPECT_EQ(s.text(16, 4, 22), "YOU TYPED: JOHN 11:36 ");
    EXPECT_EQ(s.attribute(16, 15), kMarked);
    EXPECT_EQ(s.attribute(16, 24), kLetter);
    EXPECT_EQ(s.text(24, 2, 78), std::string(78, ' '));  // no Tab for a reference
    s.keys("\r");
    EXPECT_EQ(s.app.s.verseToRefMark[1], CardStatus::Missed);
}

TEST_F(TypedDrillTest, FirstLettersShowEachWordAsItsLetterIsTyped) {
    s.writeFile("P.PAK",
                packRecord("PSALM 23:1", {"The LORD is my shepherd;", "I shall not want."}));
    startIn(AnswerMode::FirstLetters);
    drill("P.PAK", "1");
    // Only letters are hidden: each becomes one underscore, while spaces and punctuation show from
    // the start, so words keep their columns when they are revealed.
    EXPECT_EQ(s.text(8, 6, 25), "___ ____ __ __ ________; ");
    EXPECT_EQ(s.text(9, 6, 18), "_ _____ ___ ____. ");
    EXPECT_EQ(s.text(19, 15, 52), "         TYPE THE FIRST LETTER OF EACH WORD         ");
    EXPECT_EQ(s.text(21, 15, 52), "          ESC SHOWS THE REST, OR F1 TO EXIT         ");
    s.keys("t. L");  // what is neither letter nor digit is ignored
    EXPECT_EQ(s.text(8, 6, 25), "The LORD __ __ ________; ");
    EXPECT_EQ(s.attribute(8, 6), kCardColours);
    EXPECT_EQ(refusals(), 0u);
    // A wrong letter is not asked again. The word is shown, marked as a miss, and the next letter
    // is for the word after it.
    s.keys("x");
    EXPECT_EQ(s.text(8, 15, 2), "is");
    EXPECT_EQ(s.attribute(8, 15), kMarked);
    EXPECT_EQ(refusals(), 1u);
    s.keys("msIs");
    EXPECT_EQ(s.attribute(9, 6), kCardColours);
    EXPECT_EQ(s.attribute(9, 8), kCardColours);
    EXPECT_EQ(s.text(9, 14, 3), "___");
    s.keys("\x1b");  // the rest as misses
    // One miss for "is" and two for "not" and "want", which Esc gave up.
    EXPECT_EQ(s.text(19, 15, 53), " 3 misses in 9 words..............VERDICT: INCORRECT ");
    EXPECT_EQ(s.attribute(9, 14), kMarked);
    EXPECT_EQ(s.attribute(9, 18), kMarked);
    EXPECT_EQ(s.attribute(9, 22), kCardColours);  // the full stop
    s.keys("3");
    EXPECT_EQ(s.text(8, 6, 25), "___ ____ __ __ ________; ");
    // Nine letters for nine words. The verdict appears with the last one, without Enter, which is
    // only needed to take it.
    s.keys("tlimsisnw");
    EXPECT_EQ(s.text(19, 15, 53), " 0 misses in 9 words................VERDICT: CORRECT ");
    s.keys("\r");
    EXPECT_EQ(s.app.s.refToVerseMark[1], CardStatus::Known);
}

// The practice pack's "(in our own words)": a note on the card, neither asked nor marked.
TEST_F(TypedDrillTest, ANoteLineIsNeitherAskedNorMarked) {
    s.writeFile("P.PAK",
                packRecord("PSALM 23:1", {"The Lord is my shepherd;", "I have everything I need.",
                                          "(in our own words)"}));
    startIn(AnswerMode::FirstLetters);
    drill("P.PAK", "1");
    // The note is readable before any letter is typed, unlike the lines above it.
    EXPECT_EQ(s.text(10, 6, 18), "(in our own words)");
    // Ten letters for the five words of each line; the four words of the note are not waited for.
    s.keys("tlimsihein");
    EXPECT_EQ(s.text(19, 15, 21), " 0 misses in 10 words");
    EXPECT_EQ(s.attribute(10, 7), kCardColours);
}

// A verse that stands wholly in parentheses, as versekit-pack's `verses` makes 2 Cor 5:7 of
// the KJV, is the card's verse: typed, it is right, left out, wrong, and first letters ask it.
TEST_F(TypedDrillTest, AVerseInParenthesesIsAskedWhole) {
    const std::vector<std::string> verse = {"(For we walk by faith, not by sight:)"};
    s.writeFile("C.PAK", packRecord("2COR 5:7", verse) + packRecord("2COR 5:7", verse));
    startIn(AnswerMode::Typed);
    drill("C.PAK", "1");
    s.keys("For we walk by faith, not by sight:\r");
    EXPECT_EQ(s.text(19, 15, 53), " 8 of 8 words right.................VERDICT: CORRECT ");
    s.keys("\r");
    s.keys("\x1b");
    EXPECT_EQ(s.text(19, 15, 53), " 0 of 8 words right...............VERDICT: INCORRECT ");

    Scenario letters;
    letters.writeFile("C.PAK", packRecord("2COR 5:7", verse));
    letters.app.answerMode = AnswerMode::FirstLetters;
    letters.start();
    letters.settle();
    for (const std::string k : {"x", "1", "C.PAK\r", "1"}) letters.keys(k);
    EXPECT_EQ(letters.text(8, 6, 37), "(___ __ ____ __ _____, ___ __ _____:)");
    letters.keys("fwwbfnbs");
    EXPECT_EQ(letters.text(19, 15, 20), " 0 misses in 8 words");
}

// A one-letter slip is told apart and leaves the verdict right; a note line of a card with a
// verse besides is checked when typed.
TEST_F(TypedDrillTest, ASlipIsNoMissAndATypedNoteIsChecked) {
    const std::string verse = "Todo lo puedo en Cristo que me fortalece.";
    s.writeFile("F.PKU", unicodeRecord("FIL 4:13", {verse}));
    startIn(AnswerMode::Typed);
    drill("F.PKU", "1");
    s.keysUtf8("todo lo puedo en cristo que me fortalese\r");
    EXPECT_EQ(s.text(19, 15, 53), " 7 of 8 words right, 1 slip.........VERDICT: CORRECT ");
    // The slip in its own colours on the card and in the answer under it, the letter that
    // differs marked in each.
    EXPECT_EQ(s.attribute(8, 36), kCardColours);  // the space before it
    EXPECT_EQ(s.attribute(8, 37), kSlipped);
    EXPECT_EQ(s.attribute(8, 43), kSlipped);
    EXPECT_EQ(s.attribute(8, 44), kLetter);  // c
    EXPECT_EQ(s.attribute(8, 45), kSlipped);
    EXPECT_EQ(s.attribute(8, 46), kCardColours);  // the full stop
    EXPECT_EQ(s.text(16, 4, 51), "YOU TYPED: todo lo puedo en cristo que me fortalese");
    EXPECT_EQ(s.attribute(16, 15), 0x1F);  // right words in the desk's colours
    EXPECT_EQ(s.attribute(16, 46), kSlipped);
    EXPECT_EQ(s.attribute(16, 53), kLetter);  // s
    EXPECT_EQ(s.attribute(16, 54), kSlipped);
    s.keys("\r");
    EXPECT_EQ(s.app.s.correctCount, 1);

    Scenario noted;
    noted.writeFile("F.PKU", unicodeRecord("FIL 4:13", {verse, "(Reina-Valera)"}));
    noted.app.answerMode = AnswerMode::Typed;
    noted.start();
    noted.settle();
    for (const std::string k : {"x", "1", "F.PKU\r", "1"}) noted.keys(k);
    noted.keysUtf8("todo lo puedo en cristo que me fortalece reina\r");
    EXPECT_EQ(noted.text(19, 15, 53), " 9 of 10 words right..............VERDICT: INCORRECT ");
}

// The verdict's line for each way a typed verse differs from the card: a slip is counted
// apart and leaves the verdict right, and a note line counts only where it is typed.
TEST_F(TypedDrillTest, TheVerdictCountsRightWordsSlipsAndExtras) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* typed;
        const char* verdict;
        int correct;
    };
    const std::vector<std::string> verse = {"Be still, and know that I am God:"};
    const std::vector<std::string> noted = {"Be still, and know that I am God:",
                                            "(a song of Korah)"};
    const Case cases[] = {
        {"as the card", verse, "be still and know that I am God",
         " 8 of 8 words right.................VERDICT: CORRECT ", 1},
        {"a slip only", verse, "be still and konw that I am God",
         " 7 of 8 words right, 1 slip.........VERDICT: CORRECT ", 1},
        {"two slips", verse, "be stil and konw that I am God",
         " 6 of 8 words right, 2 slips........VERDICT: CORRECT ", 1},
        {"a wrong word", verse, "be still and see that I am God",
         " 7 of 8 words right...............VERDICT: INCORRECT ", 0},
        {"an extra word", verse, "be very still and know that I am God",
         " 8 of 8 words right, 1 extra......VERDICT: INCORRECT ", 0},
        {"a word left out", verse, "be still and know I am God",
         " 7 of 8 words right...............VERDICT: INCORRECT ", 0},
        {"a slip beside an extra word", verse, "be very stil and know that I am God",
         " 7 of 8 right, 1 slip, 1 extra....VERDICT: INCORRECT ", 0},
        {"the note left out", noted, "be still and know that I am God",
         " 8 of 8 words right.................VERDICT: CORRECT ", 1},
        {"the note typed", noted, "be still and know that I am God a song of Korah",
         " 12 of 12 words right...............VERDICT: CORRECT ", 1},
        {"the note typed with a slip", noted, "be still and know that I am God a song of Kroah",
         " 11 of 12 words right, 1 slip.......VERDICT: CORRECT ", 1},
        {"the note typed in part", noted, "be still and know that I am God a song",
         " 10 of 12 words right.............VERDICT: INCORRECT ", 0},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        scenario.writeFile("P.PAK", packRecord("PSALM 46:10", c.lines));
        scenario.app.answerMode = AnswerMode::Typed;
        scenario.start();
        scenario.settle();
        for (const std::string k : {"x", "1", "P.PAK\r", "1"}) scenario.keys(k);
        scenario.keys(std::string(c.typed) + "\r");
        EXPECT_EQ(scenario.text(19, 15, 53), c.verdict) << c.name;
        scenario.keys("\r");
        EXPECT_EQ(scenario.app.s.correctCount, c.correct) << c.name;
    }
}

// After the verdict Tab shows the whole answer in the card as typed, marked, and the card
// again; the grade puts the card back and takes the answer away, as does an instant review.
TEST_F(TypedDrillTest, TabTurnsTheCardIntoTheAnswerAndBack) {
    s.writeFile("J.PAK", packRecord("JOHN 3:16", kJohn316) + packRecord("JOHN 3:16", kJohn316));
    startIn(AnswerMode::Typed);
    drill("J.PAK", "1");
    const std::string typed =
        "For God so loved the wrold, that he gave his only begotten Son, that whoever believeth "
        "in him should not perish, but truly have everlasting life.";
    s.keys(typed + "\r");
    EXPECT_EQ(s.text(19, 15, 53), " 23 of 25 right, 1 slip, 1 extra..VERDICT: INCORRECT ");
    EXPECT_EQ(s.text(24, 2, 78).find("Tab shows what you typed in the card"), 21u);
    EXPECT_EQ(s.text(16, 4, 11), "YOU TYPED: ");
    const std::string under = s.text(16, 15, 63) + s.text(17, 15, 63);
    EXPECT_NE(under.find("wrold"), std::string::npos) << under;
    EXPECT_NE(under.find("whoever"), std::string::npos) << under;
    EXPECT_NE(under.find("truly"), std::string::npos) << under;

    s.keys("\t");
    EXPECT_EQ(s.text(8, 6, 71), typed.substr(0, 68) + "   ");  // as the field wrapped it
    EXPECT_EQ(s.text(9, 6, 17), "whoever believeth");
    EXPECT_EQ(s.attribute(8, 28), kSlipped);  // w of wrold
    EXPECT_EQ(s.attribute(9, 6), kMarked);    // whoever
    EXPECT_EQ(s.text(24, 2, 78).find("Tab shows the card again"), 27u);
    s.keys("\t");
    EXPECT_EQ(s.text(8, 6, 49), kJohn316[0]);
    EXPECT_EQ(s.text(9, 6, 45), kJohn316[1]);
    EXPECT_EQ(s.attribute(9, 25), kMarked);  // whosoever
    EXPECT_EQ(s.attribute(9, 28), kLetter);  // its "so", which whoever has not
    EXPECT_EQ(s.attribute(9, 29), kLetter);
    EXPECT_EQ(s.attribute(9, 30), kMarked);

    s.keys("\t3");
    for (int row = 8; row <= 13; ++row) EXPECT_EQ(s.text(row, 6, 70), kDots70) << row;
    for (int row : {16, 17, 24}) EXPECT_EQ(s.text(row, 2, 78), std::string(78, ' ')) << row;
    s.keys("\x1b");  // nothing typed: nothing to show in the card
    EXPECT_EQ(s.text(16, 4, 78 - 3), "YOU TYPED:" + std::string(65, ' '));
    EXPECT_EQ(s.text(24, 2, 78), std::string(78, ' '));
    s.keys("\t");
    EXPECT_EQ(s.text(8, 6, 49), kJohn316[0]);
    s.keys("\r");
    s.keys(typed + "\r");
    s.keys("\t");
    EXPECT_EQ(s.text(9, 6, 17), "whoever believeth");
    s.keys("\r");
    EXPECT_EQ(s.text(19, 18, 46), "  You have been quizzed with all verses/refs  ");
    EXPECT_EQ(s.text(8, 6, 49), kJohn316[0]);
    for (int row : {16, 17, 24}) EXPECT_EQ(s.text(row, 2, 78), std::string(78, ' ')) << row;
}

// The reference as people write it: another name of the same book, in another language, with
// or without a space.
TEST_F(TypedDrillTest, AReferenceInAnotherFormOfItsBookIsRight) {
    s.writeFile("T.PAK", packCard("2TIM 3:16", "All scripture is given by inspiration of God") +
                             packCard("2TIM 3:16", "All scripture is given by inspiration of God"));
    startIn(AnswerMode::Typed);
    drill("T.PAK", "2");
    s.keys("II Timothy 3:16\r");
    EXPECT_EQ(s.text(19, 15, 53), " The reference is right.............VERDICT: CORRECT ");
    // Both stand unmarked: the card's and the one typed.
    EXPECT_EQ(s.text(7, 36, 9), "2TIM 3:16");
    EXPECT_EQ(s.attribute(7, 36), kCardColours);
    EXPECT_EQ(s.text(16, 4, 26), "YOU TYPED: II Timothy 3:16");
    EXPECT_EQ(s.attribute(16, 15), 0x1F);
    s.keys("\r");
    s.keys("1 Tim 3:16\r");
    EXPECT_EQ(s.text(19, 15, 53), " The reference is wrong...........VERDICT: INCORRECT ");
}

// A reference is typed in full and checked with Enter in this mode too; single letters apply to
// verses only.
TEST_F(TypedDrillTest, FirstLettersAskTheReferenceAsTyped) {
    s.writeFile("W.PAK", packCard("JOHN 11:35", "Jesus wept."));
    startIn(AnswerMode::FirstLetters);
    drill("W.PAK", "2");
    EXPECT_EQ(s.text(8, 6, 11), "Jesus wept.");
    EXPECT_EQ(s.text(7, 36, 15), "...............");
    s.keys("John 11:35\r");
    EXPECT_EQ(s.text(19, 15, 53), " The reference is right.............VERDICT: CORRECT ");
}

// A retest in each way: the missed card is asked again, typed, and its mark follows the
// grade as in a spoken retest.
TEST_F(TypedDrillTest, RetestsInEachWay) {
    struct Case {
        AnswerMode mode;
        const char* direction;
        const char* miss;
        const char* right;
        CardStatus mark;
    };
    // The misses are an empty answer, by Esc or by Enter. In the last row the j is right and the x
    // misses "wept", so the retest fails as well.
    const Case cases[] = {
        {AnswerMode::Typed, "1", "\x1b", "Jesus wept\r", CardStatus::Relearned},
        {AnswerMode::Typed, "2", "\r", "JOHN 11:35\r", CardStatus::Relearned},
        {AnswerMode::FirstLetters, "1", "\x1b", "jw", CardStatus::Relearned},
        {AnswerMode::FirstLetters, "1", "\x1b", "jx", CardStatus::MissedAgain},
    };
    for (const Case& c : cases) {
        // Each row runs in a Scenario of its own, so that the mark read at the end comes from that
        // row's two passes alone.
        Scenario scenario;
        scenario.writeFile("W.PAK", packRecord("JOHN 11:35", {"Jesus wept."}));
        scenario.app.answerMode = c.mode;
        scenario.start();
        scenario.settle();
        // First a drill missed on purpose, with Enter to take the verdict. Then x leaves the
        // closing notice, 2 picks the retest, and the same direction is asked again.
        for (const std::string k :
             {"x", "1", "W.PAK\r", c.direction, c.miss, "\r", "x", "2", c.direction, c.right})
            scenario.keys(k);
        EXPECT_EQ(scenario.text(20, 15, 25), " ENTER takes the verdict ") << c.right;
        // The 60 columns stop short of column 61, where a drill shows the verses left.
        EXPECT_EQ(scenario.row(2).substr(0, 60), std::string(60, ' '));  // no score in a retest
        scenario.keys("\r");
        const auto& marks =
            c.direction[0] == '1' ? scenario.app.s.refToVerseMark : scenario.app.s.verseToRefMark;
        EXPECT_EQ(marks[1], c.mark) << c.right;
        EXPECT_EQ(scenario.text(19, 16, 51), "You have been retested with all missed verses/refs.");
    }
}

// A Unicode card answered by typing: the field takes the script's characters and counts
// their columns, words are compared folded, and the marks fall on the words' columns.
TEST_F(TypedDrillTest, AUnicodeCardIsTypedInItsOwnScript) {
    s.writeFile("MEMORY.PKU", unicodeRecord("ИН 3:16", {"Ибо так возлюбил Бог мир,",
                                                        "하나님이 세상을 이처럼 사랑하사"}));
    startIn(AnswerMode::Typed);
    drill("MEMORY.PKU", "1");
    EXPECT_EQ(s.text(7, 36, 15), "ИН 3:16        ");
    s.keysUtf8("ибо так возлюбил бог мир 하나님이 새상을");
    EXPECT_EQ(s.text(8, 6, 70), "ибо так возлюбил бог мир 하나님이 새상을" + std::string(30, '.'))
        << s.screenText();
    s.keysUtf8("\b\b");  // Backspace takes a wide syllable at a time
    EXPECT_EQ(s.text(8, 6, 40), "ибо так возлюбил бог мир 하나님이 새" + std::string(4, '.'));
    s.keysUtf8("상을 이처럼 사랑하사\r");
    EXPECT_EQ(s.text(19, 15, 53), " 8 of 9 words right...............VERDICT: INCORRECT ");
    EXPECT_EQ(s.text(9, 6, 31), "하나님이 세상을 이처럼 사랑하사");
    EXPECT_EQ(s.attribute(9, 14), kCardColours);  // the space before 세상을
    EXPECT_EQ(s.attribute(9, 15), kLetter);       // 세, typed 새
    EXPECT_EQ(s.attribute(9, 16), kLetter);
    EXPECT_EQ(s.attribute(9, 17), kMarked);
    EXPECT_EQ(s.attribute(9, 20), kMarked);
    EXPECT_EQ(s.attribute(9, 21), kCardColours);
    s.keys("3");
    s.keysUtf8("ИБО ТАК ВОЗЛЮБИЛ БОГ МИР 하나님이 세상을 이처럼 사랑하사\r");
    EXPECT_EQ(s.text(19, 15, 53), " 9 of 9 words right.................VERDICT: CORRECT ");
    s.keys("\r");
    EXPECT_EQ(s.app.s.refToVerseMark[1], CardStatus::Known);
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].reference, "ИН 3:16");
}

TEST_F(TypedDrillTest, AUnicodeReferenceAndFirstLetters) {
    s.writeFile("MEMORY.PKU", unicodeRecord("요한 3:16", {"太初有道，Ἐν ἀρχῇ"}));
    startIn(AnswerMode::FirstLetters);
    drill("MEMORY.PKU", "1");
    // A wide character is hidden by two underscores: four of them make eight, and the wide comma
    // stays visible.
    EXPECT_EQ(s.text(8, 6, 20), "________，__ ____   ");
    // Each Chinese character is a word with its own letter to type. The third is wrong, so the
    // right one is shown and marked at column 10, after two wide characters.
    s.keysUtf8("太初无");
    EXPECT_EQ(s.text(8, 6, 20), "太初有__，__ ____   ");
    EXPECT_EQ(s.attribute(8, 10), kMarked);
    EXPECT_EQ(refusals(), 1u);
    // Plain Greek vowels answer the accented ones. With the four characters before them that makes
    // six words, one of them missed.
    s.keysUtf8("道εα");
    EXPECT_EQ(s.text(19, 15, 53), " 1 miss in 6 words................VERDICT: INCORRECT ");
    // Takes the verdict as INCORRECT, then loads the pack again to ask the other direction.
    s.keys("2");
    s.keys("x");
    s.keys("1");
    s.keys("MEMORY.PKU\r");
    s.keys("2");
    EXPECT_EQ(s.text(7, 36, 15), std::string(15, '.'));
    s.keysUtf8("요한 3.16\r");
    EXPECT_EQ(s.text(19, 15, 53), " The reference is right.............VERDICT: CORRECT ");
}

// Text of `length` characters in words of nine letters, with a "y", Enter and digits in it.
std::string longText(std::size_t length) {
    std::string text;
    while (text.size() < length) text += "y\r12abcde ";
    text.resize(length);
    return text;
}

// A paste comes as one key (a terminal in bracketed paste mode): what fits goes into the field
// and the rest is refused once; nothing in it is Enter, and the Enter after it is taken at once.
TEST_F(TypedDrillTest, APasteFillsTheFieldWithOneToneAndEnterIsTakenAtOnce) {
    s.writeFile("J.PAK", packRecord("JOHN 3:16", kJohn316));
    startIn(AnswerMode::Typed);
    drill("J.PAK", "1");
    const std::size_t tonesBefore = refusals();
    const Micros before = s.clock.time;
    s.paste("For God so loved\r\nthe world,");
    EXPECT_EQ(s.text(8, 6, 28), "For God so loved the world,.");
    EXPECT_EQ(s.text(19, 15, 52), "          TYPE THE VERSE FROM MEMORY, THEN          ");
    s.paste(" " + longText(2000));
    EXPECT_EQ(refusals(), tonesBefore + 1);
    EXPECT_EQ(s.text(13, 6, 70).find('.'), std::string::npos) << s.screenText();
    EXPECT_EQ(s.text(8, 6, 38), "For God so loved the world, y 12abcde ");
    s.keys("\r");
    EXPECT_NE(s.row(19).find("VERDICT: INCORRECT"), std::string::npos) << s.screenText();
    EXPECT_LT(s.clock.time - before, Micros(500000));
}

// Without the marks of a paste each character comes as a key: refused keys that come while the
// refusal tone sounds get none of their own and wait for nothing.
TEST_F(TypedDrillTest, KeysRefusedWhileTheRefusalToneSoundsWaitForNothing) {
    s.writeFile("J.PAK", packRecord("JOHN 3:16", kJohn316));
    startIn(AnswerMode::Typed);
    drill("J.PAK", "1");
    const std::size_t tonesBefore = refusals();
    const Micros before = s.clock.time;
    std::string keys = longText(2000);
    std::replace(keys.begin(), keys.end(), '\r', ' ');
    s.keys(keys + "\r");
    EXPECT_NE(s.row(19).find("VERDICT: INCORRECT"), std::string::npos) << s.screenText();
    EXPECT_EQ(refusals(), tonesBefore + 1);
    EXPECT_LT(s.clock.time - before, Micros(500000));
}

TEST_F(TypedDrillTest, APasteIsNoFirstLetterNorAGrade) {
    s.writeFile("W.PAK", packRecord("JOHN 11:35", {"Jesus wept."}));
    startIn(AnswerMode::FirstLetters);
    drill("W.PAK", "1");
    const std::size_t tonesBefore = refusals();
    s.paste("jw");
    EXPECT_EQ(s.text(8, 6, 11), "_____ ____.");
    EXPECT_EQ(refusals(), tonesBefore + 1);
    s.keys("jw");
    EXPECT_NE(s.row(19).find("VERDICT: CORRECT"), std::string::npos) << s.screenText();
    s.paste("2\r");  // the grade prompt takes keys alone
    EXPECT_EQ(s.app.s.askedCount, 0);
    s.keys("\r");
    EXPECT_EQ(s.app.s.askedCount, 1);
    EXPECT_EQ(s.app.s.correctCount, 1);
}

// A character of a Unicode answer takes the marks a terminal cell shows over it, four; the
// rest are refused, so that a flood of marks costs a key each.
TEST_F(TypedDrillTest, ACharacterOfAUnicodeAnswerTakesFourMarks) {
    s.writeFile("MEMORY.PKU", unicodeRecord("ИН 11:35", {"Иисус прослезился."}));
    startIn(AnswerMode::Typed);
    drill("MEMORY.PKU", "1");
    const std::size_t tonesBefore = refusals();
    std::string marks;
    for (int i = 0; i < 16000; ++i) marks += "\u0301";
    s.keysUtf8("x" + marks);
    EXPECT_EQ(s.text(8, 6, 2), "x\u0301\u0301\u0301\u0301.");
    EXPECT_EQ(refusals(), tonesBefore + 1);
    s.paste("q" + marks.substr(0, 5 * 2));
    EXPECT_EQ(s.text(8, 7, 2), "q\u0301\u0301\u0301\u0301.");
    EXPECT_EQ(refusals(), tonesBefore + 1);  // the first refusal's tone still sounds
}

TEST_F(TypedDrillTest, F1EndsTheProgramFromTheAnswerField) {
    s.writeFile("W.PAK", packCard("JOHN 11:35", "Jesus wept."));
    startIn(AnswerMode::Typed);
    drill("W.PAK", "1");
    // The answer is left half typed to show that F1 works while the field is taking keys and needs
    // no check first.
    s.keys("Jes");
    s.press(key::kF1);
    s.settle();
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.text(9, 22, 35), "May the Lord of peace Himself give ");
}

}  // namespace
}  // namespace vk::test
