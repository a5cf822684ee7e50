// The grade history of the real binary in a pseudo-terminal while other programs act on
// it: a sync tool's copy renamed over it, a delete, a link or a pipe in its place.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/grade_history.h"
#include "pty_terminal.h"
#include "records/pack_record.h"

namespace vk::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotKept = "versekit: the grade history was not kept: ";

class HistoryE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-e2e-history-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        std::ofstream(dir_ / "GOSPEL.PAK", std::ios::binary)
            << buildRecord("JOHN 3:16", {"For God so loved the world", "", "", "", "", ""}) +
                   buildRecord("ROMANS 6:23",
                               {"For the wages of sin is death", "", "", "", "", ""}) +
                   buildRecord("PSALM 23:1", {"The LORD is my shepherd", "", "", "", "", ""});
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path history() const { return dir_ / "state" / "versekit" / "history.tsv"; }
    void startReview() {
        term_.start(VERSEKIT_BINARY, dir_.string(), {"XDG_STATE_HOME=" + (dir_ / "state").string()},
                    {"--review"});
        ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
        term_.send("x");
    }
    // The references of the grades in the history, in its order.
    std::string gradesIn() const {
        std::ifstream in(history(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string references;
        for (const GradeEvent& e : readHistory(text.str()).events) references += e.reference + ";";
        return references;
    }
    // Answers the question on screen correctly and waits until the history holds `grades`
    // lines; the card's reference.
    std::string answer(std::size_t grades) {
        // The cards are new: each is shown whole first.
        EXPECT_TRUE(term_.waitForText(7, 6, " NEW ")) << term_.dump();
        term_.send(" ");
        EXPECT_TRUE(term_.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"))
            << term_.dump();
        term_.send(" ");
        EXPECT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
        std::string reference = term_.text(7, 36, 15);
        reference.erase(reference.find_last_not_of(' ') + 1);
        term_.send("1");
        EXPECT_TRUE(term_.waitUntil([&] {
            const std::string in = gradesIn();
            return static_cast<std::size_t>(std::count(in.begin(), in.end(), ';')) == grades &&
                   term_.text(19, 15, 12) != " 1 - CORRECT";
        })) << gradesIn()
            << term_.dump();
        return reference;
    }
    // A copy renamed over the history, as sync tools and editors write a file.
    void replaceByACopy() {
        const fs::path copy = history().string() + ".sync";
        fs::copy_file(history(), copy);
        fs::rename(copy, history());
    }

    fs::path dir_;
    PtyTerminal term_;
};

TEST_F(HistoryE2eTest, GradesGoOnIntoAHistoryReplacedOrDeleted) {
    startReview();
    const std::string first = answer(1);
    replaceByACopy();
    const std::string second = answer(2);
    EXPECT_EQ(gradesIn(), first + ";" + second + ";");
    fs::remove(history());
    const std::string third = answer(1);
    EXPECT_EQ(gradesIn(), third + ";");
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
    EXPECT_EQ(term_.dump().find(kNotKept), std::string::npos) << term_.dump();
}

// What cannot reach a file is said after the end, the exit status as it was.
TEST_F(HistoryE2eTest, AGradeThatReachesNoFileIsReportedAtTheEnd) {
    startReview();
    answer(1);
    const fs::path elsewhere = dir_ / "elsewhere.tsv";
    fs::rename(history(), elsewhere);
    fs::create_symlink(elsewhere, history());
    answer(1);  // the file moved away holds the first grade alone
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
    // After the farewell, over as many rows as it takes.
    std::string told = term_.row(12) + term_.row(13) + term_.row(14);
    told.erase(told.find_last_not_of(' ') + 1);
    EXPECT_EQ(told, kNotKept + history().string() + ": a symbolic link, not followed")
        << term_.dump();
}

// A pipe in the history's place held the title up: no key, not even F1, was taken.
TEST_F(HistoryE2eTest, APipeAsTheHistoryIsNotReadAndSaysWhy) {
    fs::create_directories(history().parent_path());
    ASSERT_EQ(::mkfifo(history().c_str(), 0600), 0);
    startReview();
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.dump().find("THE GRADE HISTORY CANNOT BE READ") != std::string::npos &&
               term_.dump().find("not a regular file") != std::string::npos;
    })) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

}  // namespace
}  // namespace vk::e2e
