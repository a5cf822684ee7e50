// Whole screens of the program, frozen as text under tests/golden/ and reviewed as diffs.
// VK_UPDATE_GOLDEN=1 writes the files anew from what the program draws (see README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "formats/grade_history.h"
#include "scenario.h"

namespace vk::test {
namespace {

// 25 text rows, then the background and the foreground colour of every cell as one hex
// digit each, so that a colour lines up under the character it belongs to.
std::string goldenScreen(const CellScreen& screen) {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += screen.textRow(r) + "\n";
    std::string backgrounds = "--- background colours (hex; 8 and above: blinking)\n";
    std::string foregrounds = "--- foreground colours (hex)\n";
    for (int r = 1; r <= kRows; ++r) {
        const std::string attributes = screen.attributeRow(r);  // two hex digits a cell
        for (std::size_t i = 0; i < attributes.size(); i += 2) {
            backgrounds += attributes[i];
            foregrounds += attributes[i + 1];
        }
        backgrounds += '\n';
        foregrounds += '\n';
    }
    return out + backgrounds + foregrounds;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void expectGolden(const Scenario& s, const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(VK_GOLDEN_DIR) / (name + ".screen");
    const std::string actual = goldenScreen(s.ui.screen());
    const char* update = std::getenv("VK_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(file, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file << " is missing; VK_UPDATE_GOLDEN=1 writes it";
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual) return;
    const std::vector<std::string> drawn = linesOf(actual), kept = linesOf(expected.str());
    std::string differences;
    for (std::size_t i = 0; i < std::max(drawn.size(), kept.size()); ++i) {
        const std::string d = i < drawn.size() ? drawn[i] : "(none)";
        const std::string k = i < kept.size() ? kept[i] : "(none)";
        if (d != k)
            differences +=
                "line " + std::to_string(i + 1) + "\n  kept:  " + k + "\n  drawn: " + d + "\n";
    }
    ADD_FAILURE() << name << ".screen differs (lines 1-25 text, 27-51 background, 53-77 "
                  << "foreground):\n"
                  << differences;
}

class GoldenScreen : public ::testing::Test {
  protected:
    void toMainMenu() {
        s.start();
        s.settle();
        s.keys("x");
    }
    void toEditMenu() {
        toMainMenu();
        s.keys("4");
    }
    void writeJohnPack() {
        s.writeFile("JOHN.PAK",
                    packRecord("JOHN 3:16",
                               {"For God so loved the world, that he gave his only",
                                "begotten Son, that whosoever believeth in him",
                                "should not perish, but have everlasting life.", "", "", "KJV"}) +
                        packCard("ROMANS 6:23", "For the wages of sin is death;"));
    }
    // Today's review as on 2026-12-21 at noon (UTC), the pack's cards graded on `day`
    // both ways: JOHN 3:16 correct, ROMANS 6:23 missed (unless it is never graded).
    void toReview(const std::string& day, bool romansGraded = true) {
        writeJohnPack();
        std::filesystem::create_directories(s.historyPath.parent_path());
        std::ofstream out(s.historyPath, std::ios::binary);
        out << kHistoryHeader << "\n";
        const std::string pack = s.readFile("JOHN.PAK");
        for (int card : {0, 1}) {
            if (card == 1 && !romansGraded) continue;
            for (Direction d : {Direction::ReferenceToVerse, Direction::VerseToReference}) {
                GradeEvent e;
                e.time = *parseUtcTimestamp(day + "T12:00:00Z");
                e.pack = s.path("JOHN.PAK").string();
                e.card = card + 1;
                e.fingerprint =
                    cardFingerprint(pack.substr(static_cast<std::size_t>(card) * 441, 441));
                e.reference = card == 0 ? "JOHN 3:16" : "ROMANS 6:23";
                e.direction = d;
                e.grade = card == 0 ? Grade::Correct : Grade::Missed;
                out << historyLine(e);
            }
        }
        out.close();
        s.app.review = review::DailyReviewRequest{10, s.historyPath.string(),
                                                  *parseUtcTimestamp("2026-12-21T12:00:00Z")};
        s.start();
        s.settle();
        s.keys("x");
    }
    Scenario s;
};

TEST_F(GoldenScreen, Title) {
    s.start();
    s.settle();
    expectGolden(s, "title");
}

TEST_F(GoldenScreen, MainMenu) {
    toMainMenu();
    expectGolden(s, "main_menu");
}

TEST_F(GoldenScreen, DrillQuestionAndReveal) {
    writeJohnPack();
    toMainMenu();
    s.keys("1");
    s.keys("JOHN.PAK\r");
    s.keys("1");
    expectGolden(s, "drill_question");
    s.keys(" ");
    expectGolden(s, "drill_reveal");
}

// Answered by typing: the answer field part typed, then the reveal with the words missed
// marked; and the first letters part of the way through a verse, one of them wrong.
TEST_F(GoldenScreen, TypedQuestionAndReveal) {
    writeJohnPack();
    s.app.answerMode = AnswerMode::Typed;
    toMainMenu();
    s.keys("1");
    s.keys("JOHN.PAK\r");
    s.keys("1");
    ASSERT_EQ(s.text(7, 36, 11), "ROMANS 6:23");
    s.keys("For the wages of sin is");
    expectGolden(s, "typed_question");
    s.keys(" death but the gift of God is eternal life\r");
    expectGolden(s, "typed_reveal");
}

// A typed answer with a slip ("wrold"), a wrong word ("whoever", its letters compared with
// "whosoever"'s) and an extra one ("truly"): the card marked, what was typed under it; then
// Tab, the whole answer in the card.
TEST_F(GoldenScreen, TypedRevealWithASlipAWrongWordAndAnExtraOne) {
    s.writeFile("JOHN.PAK",
                packRecord("JOHN 3:16", {"For God so loved the world, that he gave his only",
                                         "begotten Son, that whosoever believeth in him",
                                         "should not perish, but have everlasting life."}));
    s.app.answerMode = AnswerMode::Typed;
    toMainMenu();
    s.keys("1");
    s.keys("JOHN.PAK\r");
    s.keys("1");
    s.keys(
        "For God so loved the wrold, that he gave his only begotten Son, that whoever "
        "believeth in him should not perish, but truly have everlasting life.\r");
    expectGolden(s, "typed_reveal_marks");
    s.keys("\t");
    expectGolden(s, "typed_answer_in_card");
}

TEST_F(GoldenScreen, FirstLettersInProgress) {
    writeJohnPack();
    s.app.answerMode = AnswerMode::FirstLetters;
    toMainMenu();
    s.keys("1");
    s.keys("JOHN.PAK\r");
    s.keys("1");
    ASSERT_EQ(s.text(7, 36, 11), "ROMANS 6:23");
    s.keys("\x1b");  // every word a miss
    s.keys("\r");
    ASSERT_EQ(s.text(7, 36, 9), "JOHN 3:16");
    s.keys("fgslthth");  // "world" missed
    expectGolden(s, "first_letters");
}

// ROMANS 6:23, missed the day before, is the one card due.
TEST_F(GoldenScreen, ReviewQuestion) {
    toReview("2026-12-20");
    expectGolden(s, "review_question");
}

// A new card of a pack named in Cyrillic, seen, asked and answered: the pack's name, cut to its 36
// columns, at the left of the status bar, and the cards left at its right.
TEST_F(GoldenScreen, ReviewRevealWithItsPack) {
    s.writeFile("ПСАЛТИРЬ СИНОДАЛЬНЫЙ ПЕРЕВОД 1876 ГОДА.PKU",
                unicodeRecord("ПСАЛОМ 118:105",
                              {"Слово Твое - светильник ноге моей и свет", "стезе моей."}));
    s.app.review = review::DailyReviewRequest{10, s.historyPath.string(),
                                              *parseUtcTimestamp("2026-12-21T12:00:00Z")};
    s.start();
    s.settle();
    s.keys("x");
    s.keys(" ");  // the new card seen, then asked
    s.keys(" ");
    expectGolden(s, "review_reveal_pack");
}

// ROMANS 6:23, never graded, shown whole before it is asked.
TEST_F(GoldenScreen, ReviewNewCard) {
    toReview("2026-12-20", false);
    expectGolden(s, "review_new_card");
}

// ROMANS 6:23 missed again, asked again at once (no other card is due), F2 offered; then
// answered right, and the end box before the other direction.
TEST_F(GoldenScreen, ReviewMissAskedAgainAndTheEndBoxBetweenTheDirections) {
    toReview("2026-12-20");
    s.keys(" ");
    s.keys("2");
    expectGolden(s, "review_again");
    s.keys(" ");
    s.keys("1");
    expectGolden(s, "review_between_directions");
}

TEST_F(GoldenScreen, ReviewNothingDue) {
    toReview("2026-12-21");
    expectGolden(s, "review_nothing_due");
}

TEST_F(GoldenScreen, EditMenu) {
    toEditMenu();
    expectGolden(s, "edit_menu");
}

TEST_F(GoldenScreen, ReviewPage) {
    writeJohnPack();
    toEditMenu();
    s.keys("3");
    s.keys("JOHN.PAK\r");
    expectGolden(s, "review_page");
}

// The question asked again after line 4 was typed anew, and after line 5 then was.
TEST_F(GoldenScreen, CardEntryAfterTwoCorrections) {
    toEditMenu();
    s.keys("2");
    s.keys("NEW.PAK\r");
    for (const char* line :
         {"JOHN 3:16", "For God so loved the world, that he gave his only",
          "begotten Son, that whosoever believeth in him", "should not perish", "", "", "KJV"})
        s.keys(std::string(line) + "\r");
    s.keys("n");
    s.keys("4");
    s.keys("should not perish, but have everlasting life.\r");
    expectGolden(s, "card_entry_first_correction");
    s.keys("n");
    s.keys("5");
    s.keys("(the whole verse)\r");
    expectGolden(s, "card_entry_corrected");
}

}  // namespace
}  // namespace vk::test
