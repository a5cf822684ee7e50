// The history file while other programs act on it between two grades: a sync tool or an
// editor that puts a copy in its place, someone who deletes or moves it.
#include "platform/history_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace vk {
namespace {

namespace fs = std::filesystem;

GradeEvent gradeOfCard(std::int64_t card) {
    GradeEvent e;
    e.pack = "/home/ann/packs/ROMANS.PAK";
    e.card = card;
    e.fingerprint = 0x00ab00cd00ef0012ULL;
    e.reference = "ROMANS 6:23";
    e.grade = Grade::Correct;
    return e;
}

std::string textOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cards graded in the file at `path`, and its damaged lines; "header" when it does not
// start with the header, "twice" when it holds it twice.
std::string gradesIn(const fs::path& path) {
    const std::string text = textOf(path);
    const std::string header = std::string(kHistoryHeader) + "\n";
    std::string grades = text.rfind(header, 0) == 0 ? "" : "header ";
    if (text.find(header, 1) != std::string::npos) grades += "twice ";
    const HistoryText read = readHistory(text);
    for (const GradeEvent& e : read.events) grades += std::to_string(e.card) + " ";
    for (std::size_t line : read.damagedLines) grades += "damaged@" + std::to_string(line) + " ";
    return grades;
}

class HistoryFileInPlaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-history-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Card 1 graded, then `change` made by another program, then cards 2 and 3: the grades
// after it are in the file the path leads to then, or the run says why they are not.
TEST_F(HistoryFileInPlaceTest, GradesGoWhereThePathLeadsAfterAnotherProgramChangedIt) {
    const fs::path folder = dir_ / "versekit";
    const fs::path path = folder / "history.tsv";
    const fs::path secret = dir_ / "secret";
    auto copyInPlace = [&](const fs::path& from, const fs::path& to, bool cutLastNewline) {
        std::string text = textOf(from);
        if (cutLastNewline) text.pop_back();
        std::ofstream(to.string() + ".tmp", std::ios::binary) << text;
        fs::rename(to.string() + ".tmp", to);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string grades;   // in the file at `path` after card 3
        std::string failure;  // once card 3 was graded
    };
    const Case cases[] = {
        {"a copy renamed over it", [&] { copyInPlace(path, path, false); }, "1 2 3 ", ""},
        {"a copy cut inside its last line", [&] { copyInPlace(path, path, true); }, "1 2 3 ", ""},
        {"deleted", [&] { fs::remove(path); }, "2 3 ", ""},
        {"moved away", [&] { fs::rename(path, dir_ / "moved.tsv"); }, "2 3 ", ""},
        {"its folder deleted", [&] { fs::remove_all(folder); }, "2 3 ", ""},
        {"its folder replaced by a copy",
         [&] {
             fs::rename(folder, dir_ / "old");
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             copyInPlace(dir_ / "old" / "history.tsv", path, false);
         },
         "1 2 3 ", ""},
        {"a link put in its place",
         [&] {
             fs::remove(path);
             fs::create_symlink(secret, path);
         },
         "no file", path.string() + ": a symbolic link, not followed"},
        {"a pipe put in its place",
         [&] {
             fs::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         "no file", path.string() + ": not a regular file"},
        {"its folder replaced by a link",
         [&] {
             fs::rename(folder, dir_ / "old");
             fs::create_symlink(dir_ / "old", folder);
         },
         "1 ", folder.string() + ": a symbolic link, not followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"versekit", "old", "moved.tsv"}) fs::remove_all(dir_ / name);
        std::ofstream(secret) << "not the history\n";
        HistoryFile history(path.string());
        history.record(gradeOfCard(1));
        history.sessionEnded();
        c.change();
        history.record(gradeOfCard(2));
        history.record(gradeOfCard(3));
        history.finish();
        EXPECT_EQ(history.failure(), c.failure);
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(path)) ? gradesIn(path) : "no file",
                  c.grades);
        EXPECT_EQ(textOf(secret), "not the history\n");
        if (fs::exists(dir_ / "moved.tsv")) {
            EXPECT_EQ(gradesIn(dir_ / "moved.tsv"), "1 ");
        }
    }
}

}  // namespace
}  // namespace vk
