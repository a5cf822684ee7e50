// versekit --typed and --first-letters in a real pseudo-terminal: a sample pack drilled
// by typing, and the colours the terminal shows for a missed word.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pty_terminal.h"
#include "records/pack_record.h"

namespace vk::e2e {
namespace {

namespace fs = std::filesystem;

// ANSI indexes: a missed word is bright white on red, the card black on light grey, a slipped
// word black on brown (ANSI yellow), a letter that differs bright yellow on red.
constexpr int kAnsiRed = 1, kAnsiLightGrey = 7, kAnsiBrightWhite = 15, kAnsiBlack = 0;
constexpr int kAnsiBrown = 3, kAnsiBrightYellow = 11, kAnsiBlue = 4;

class TypedTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-e2e-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        fs::copy_file(fs::path(SAMPLES_DIR) / "PRACTICE.PAK", dir_ / "PRACTICE.PAK");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the program with `option` and drills the practice pack from reference to
    // verse up to its first question, whose card it returns.
    PackRecord startDrill(const std::string& option, const std::string& prompt) {
        term_.start(VERSEKIT_BINARY, dir_.string(), {}, {option});
        EXPECT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
        term_.send("x");
        EXPECT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
        term_.send("1");
        EXPECT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
        term_.send("PRACTICE.PAK\r");
        EXPECT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
        term_.send("1");
        EXPECT_TRUE(term_.waitForText(19, 15, prompt)) << term_.dump();
        return cardShown();
    }
    // The card of the practice pack whose reference stands on the question.
    PackRecord cardShown() const {
        std::ifstream in(dir_ / "PRACTICE.PAK", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string pack = bytes.str();
        for (std::size_t at = 0; at + kPackRecordLength <= pack.size(); at += kPackRecordLength) {
            PackRecord card = PackRecord::fromBytes(pack.substr(at, kPackRecordLength));
            if (card.reference == term_.text(7, 36, kReferenceWidth)) return card;
        }
        ADD_FAILURE() << "no card of the pack is asked:\n" << term_.dump();
        return {};
    }
    void expectMarked(int row, int column) const {
        EXPECT_EQ(term_.foreground(row, column), kAnsiBrightWhite) << row << "," << column;
        EXPECT_EQ(term_.background(row, column), kAnsiRed) << row << "," << column;
    }
    void expectCardColours(int row, int column) const {
        EXPECT_EQ(term_.foreground(row, column), kAnsiBlack) << row << "," << column;
        EXPECT_EQ(term_.background(row, column), kAnsiLightGrey) << row << "," << column;
    }

    fs::path dir_;
    PtyTerminal term_;
};

TEST_F(TypedTerminalTest, ATypedVerseShowsTheWrongWordMarked) {
    const PackRecord card = startDrill("--typed", "          TYPE THE VERSE FROM MEMORY");
    EXPECT_EQ(term_.text(8, 6, 10), "..........");
    // The verse as it stands on the card, its first word mistyped.
    std::string answer;
    for (const std::string& line : card.lines) answer += line.substr(1) + " ";
    answer.replace(0, answer.find(' '), "Wrong");
    term_.send(answer + "\r");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.row(19).find("VERDICT: INCORRECT") != std::string::npos;
    })) << term_.dump();
    EXPECT_EQ(term_.text(8, 6, 70), card.lines[0].substr(1));
    expectMarked(8, 6);
    const int second = 6 + static_cast<int>(card.lines[0].find(' ', 1));
    expectCardColours(8, second - 1);  // the space after the first word
    expectCardColours(8, second);
    term_.send("\r");
    // The status bar may reach the terminal in more than one read.
    ASSERT_TRUE(term_.waitForText(2, 1, " # ASKED = 1 ")) << term_.dump();
    EXPECT_TRUE(term_.waitForText(2, 18, " # CORRECT = 0 ")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// A verse typed with one letter wrong: the verdict is right, the slip has its own colours on
// the card, and the answer stands under it after the verdict with the same marks.
TEST_F(TypedTerminalTest, ASlipShowsInItsOwnColoursAndTheAnswerStaysVisible) {
    const PackRecord card = startDrill("--typed", "          TYPE THE VERSE FROM MEMORY");
    // The first word of four letters or more on the card's first line, its second letter
    // changed.
    const std::string line = card.lines[0].substr(1);
    std::size_t start = 0, length = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = std::min(line.find_first_of(" ,;.", at), line.size());
        if (end - at >= 4) {
            start = at;
            length = end - at;
            break;
        }
        at = end + 1;
    }
    ASSERT_GE(length, 4u) << line;
    std::string answer;
    for (const std::string& l : card.lines) answer += l.substr(1) + " ";
    answer[start + 1] = answer[start + 1] == 'x' ? 'q' : 'x';
    const std::string slipped = answer.substr(start, length);
    term_.send(answer + "\r");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.row(19).find("VERDICT: CORRECT") != std::string::npos;
    })) << term_.dump();
    EXPECT_NE(term_.row(19).find(", 1 slip."), std::string::npos) << term_.dump();
    const int column = 6 + static_cast<int>(start);
    EXPECT_EQ(term_.text(8, column, static_cast<int>(length)), line.substr(start, length));
    EXPECT_EQ(term_.foreground(8, column), kAnsiBlack);
    EXPECT_EQ(term_.background(8, column), kAnsiBrown);
    EXPECT_EQ(term_.foreground(8, column + 1), kAnsiBrightYellow);
    EXPECT_EQ(term_.background(8, column + 1), kAnsiRed);
    expectCardColours(8, column + static_cast<int>(length));
    // What was typed, under the card: the slipped word as typed, in the same colours.
    EXPECT_EQ(term_.text(16, 4, 11), "YOU TYPED: ");
    const std::string typedRow = " " + term_.text(16, 15, 63);
    const std::size_t found = typedRow.find(" " + slipped);
    ASSERT_NE(found, std::string::npos) << term_.dump();
    const int typedColumn = 15 + static_cast<int>(found);
    EXPECT_EQ(term_.background(16, typedColumn), kAnsiBrown);
    EXPECT_EQ(term_.foreground(16, typedColumn + 1), kAnsiBrightYellow);
    EXPECT_EQ(term_.background(16, typedColumn + 1), kAnsiRed);
    EXPECT_EQ(term_.background(16, typedColumn - 1), kAnsiBlue);
    term_.send("\r");
    ASSERT_TRUE(term_.waitForText(2, 18, " # CORRECT = 1 ")) << term_.dump();
    EXPECT_TRUE(term_.waitForText(16, 4, "           ")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

TEST_F(TypedTerminalTest, FirstLettersShowAWrongLetterMarked) {
    const PackRecord card = startDrill("--first-letters", "         TYPE THE FIRST LETTER");
    const std::string first = card.lines[0].substr(1);
    EXPECT_EQ(term_.text(8, 6, 1), "_");
    // A wrong first letter, then the right one of the second word.
    term_.send(first[0] == 'z' || first[0] == 'Z' ? "q" : "z");
    const std::size_t second = first.find(' ') + 1;
    term_.send(std::string(1, first[second]));
    ASSERT_TRUE(term_.waitForText(8, 6 + static_cast<int>(second), std::string(1, first[second])))
        << term_.dump();
    EXPECT_EQ(term_.text(8, 6, 1), first.substr(0, 1));
    expectMarked(8, 6);
    expectCardColours(8, 6 + static_cast<int>(second));
    term_.send("\x1b");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.row(19).find("VERDICT: INCORRECT") != std::string::npos;
    })) << term_.dump();
    term_.send("1");  // the user's grade overrules the verdict
    ASSERT_TRUE(term_.waitForText(2, 18, " # CORRECT = 1 ")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// The terminal marks a paste as one (the program turned bracketed paste mode on): 2,000
// characters go into the field as far as it holds them, with a "y" and line breaks among them
// that act as nothing, and the Enter after them is taken at once.
TEST_F(TypedTerminalTest, APasteFillsTheAnswerAndTheEnterAfterItIsTakenAtOnce) {
    startDrill("--typed", "          TYPE THE VERSE FROM MEMORY");
    std::string text;
    while (text.size() < 2000) text += "y\r\nwords 12 ";
    term_.sendPaste(text);
    // Filled to its last column, the rest refused.
    ASSERT_TRUE(term_.waitForText(13, 70, "y word")) << term_.dump();
    EXPECT_EQ(term_.text(8, 6, 24), "y words 12 y words 12 y ");
    EXPECT_NE(term_.row(19).find("TYPE THE VERSE FROM MEMORY"), std::string::npos);
    term_.send("\r");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.row(19).find("VERDICT: INCORRECT") != std::string::npos;
    })) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// A paste whose end never comes is taken as it stands once the terminal has been quiet for a
// while, and the keys after it are keys again.
TEST_F(TypedTerminalTest, APasteWithoutItsEndIsTakenAtThePause) {
    startDrill("--typed", "          TYPE THE VERSE FROM MEMORY");
    term_.send("\x1b[200~Blessed\r\n");
    ASSERT_TRUE(term_.waitForText(8, 6, "Blessed.")) << term_.dump();
    term_.send(" are\r");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.row(19).find("VERDICT: INCORRECT") != std::string::npos;
    })) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// A verse wholly in parentheses, as versekit-pack's `verses` makes 2 Cor 5:7 of the KJV,
// typed with a one-letter slip: right. Its reference typed in another form of the book's
// name: right.
TEST_F(TypedTerminalTest, AVerseInParenthesesWithASlipAndTheBookAsPeopleWriteIt) {
    std::ofstream(dir_ / "WALK.PAK", std::ios::binary)
        << buildRecord("2COR 5:7", {"(For we walk by faith, not by sight:)"});
    term_.start(VERSEKIT_BINARY, dir_.string(), {}, {"--typed"});
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    for (const char* direction : {"1", "2"}) {
        ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
        term_.send("1");
        ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
        term_.send("WALK.PAK\r");
        ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
        term_.send(direction);
        ASSERT_TRUE(term_.waitUntil([&] {
            return term_.row(19).find("TYPE THE") != std::string::npos;
        })) << term_.dump();
        term_.send(direction[0] == '1' ? "For we walk by fayth, not by sight\r" : "2 Cor 5:7\r");
        ASSERT_TRUE(term_.waitUntil([&] {
            return term_.row(19).find("VERDICT: CORRECT") != std::string::npos;
        })) << term_.dump();
        EXPECT_EQ(term_.text(19, 15, 20),
                  direction[0] == '1' ? " 7 of 8 words right," : " The reference is ri");
        term_.send("\r");
        ASSERT_TRUE(term_.waitForText(19, 18, "  You have been quizzed with all verses/refs  "))
            << term_.dump();
        EXPECT_TRUE(term_.waitForText(2, 18, " # CORRECT = 1 ")) << term_.dump();
        term_.send("x");
    }
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

TEST_F(TypedTerminalTest, BothWaysAtOnceAreAUsageError) {
    term_.start(VERSEKIT_BINARY, dir_.string(), {}, {"--typed", "--first-letters"});
    EXPECT_EQ(term_.waitExit(), 2);
    EXPECT_NE(term_.dump().find("usage: versekit"), std::string::npos) << term_.dump();
}

}  // namespace
}  // namespace vk::e2e
