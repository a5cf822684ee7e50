// Files written the safe way, at the moments another program or the disk gets in between:
// a file renamed over the one just opened, a rival writer making the same new file, a
// folder sync that fails after the rename, temporary files a killed writer left.
#include "platform/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "faulty_files.h"
#include "platform/record_file.h"
#include "records/pack_record.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-safe-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What another program does: a new file renamed over the name.
    void replaceBehindTheBack(const std::string& name, const std::string& bytes) const {
        put("elsewhere", bytes);
        fs::rename(dir_ / "elsewhere", dir_ / name);
    }
    // Whether some descriptor holds the lock of the file the name leads to now.
    bool lockedNow(const std::string& name) const {
        const int fd = ::open(path(name).c_str(), O_RDONLY);
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST(TemporaryNameTest, FitsWheneverTheNameFitsAndIsKnownAgain) {
    constexpr std::size_t kNameMax = 255;
    for (std::size_t length = 1; length <= kNameMax; ++length) {
        const std::string name(length, 'n');
        const std::string pattern = temporaryNamePattern(name, kNameMax);
        SCOPED_TRACE(length);
        ASSERT_LE(pattern.size(), kNameMax);
        std::string made = pattern;
        made.replace(made.size() - 6, 6, "a1B2c3");
        EXPECT_TRUE(isTemporaryNameOf(made, name, kNameMax));
        EXPECT_FALSE(isTemporaryNameOf(made, name + "x", kNameMax));
        EXPECT_FALSE(isTemporaryNameOf(name, name, kNameMax));
    }
    EXPECT_EQ(temporaryNamePattern("P.PAK", kNameMax), ".P.PAK.XXXXXX");
    EXPECT_FALSE(isTemporaryNameOf(".P.PAK.a1-2c3", "P.PAK", kNameMax));
    // Two long names alike but for their ends have temporary names of their own, and a
    // shortened name never ends inside a UTF-8 character.
    const std::string stem(240, 'a');
    EXPECT_NE(temporaryNamePattern(stem + "1.PAK", kNameMax),
              temporaryNamePattern(stem + "2.PAK", kNameMax));
    std::string accented(237, 'a');
    for (int k = 0; k < 5; ++k) accented += "\xc3\xa9";
    const std::string shortened = temporaryNamePattern(accented + ".PAK", kNameMax);
    EXPECT_EQ(shortened.substr(0, 239), "." + accented.substr(0, 237) + "~");
}

TEST_F(SafeFileTest, ALongNameIsWrittenWithATemporaryNameThatFits) {
    for (const std::size_t length : {247u, 248u, 255u}) {
        const std::string name = std::string(length - 4, 'L') + ".PAK";
        writeFileSafely(path(name), "new", Replace::Never);
        writeFileSafely(path(name), "newer", Replace::Allowed);
        EXPECT_EQ(read(name), "newer");
        fs::remove(dir_ / name);
    }
    EXPECT_TRUE(entries().empty());
}

// The lock is taken on a descriptor opened just before: a pack renamed over the name in
// between must not leave the lock on the file nobody reaches any more, in either program.
TEST_F(SafeFileTest, ALockTakenAfterTheFileWasReplacedHoldsTheNewFile) {
    put("P.PAK", "old");
    {
        FaultyFiles disk({});
        disk.interleave(Call::Lock, 1, [&] { replaceBehindTheBack("P.PAK", "theirs"); });
        OutputFile out(path("P.PAK"));
        ASSERT_EQ(out.claim(Replace::Existing), OutputFile::Claim::Ready);
        EXPECT_EQ(disk.calls(Call::Lock), 2);
        EXPECT_TRUE(lockedNow("P.PAK"));
        out.write(read("P.PAK") + "+mine");
    }
    EXPECT_EQ(read("P.PAK"), "theirs+mine");

    const std::string record(kPackRecordLength, 'r');
    put("E.PAK", "");
    FaultyFiles disk({});
    disk.interleave(Call::Lock, 1, [&] { replaceBehindTheBack("E.PAK", record); });
    RecordFile editor = RecordFile::open(path("E.PAK"), Access::ReadWrite, kPackRecordLength);
    editor.lockForEditing();
    EXPECT_TRUE(lockedNow("E.PAK"));
    EXPECT_EQ(editor.length(), kPackRecordLength);
    editor.writeRecord(2, std::string(kPackRecordLength, 'e'));
    EXPECT_EQ(read("E.PAK"), record + std::string(kPackRecordLength, 'e'));
}

// Two writers that both found no file: the second replaces the first one's file only with
// --force, and an --append never replaces cards it did not read.
TEST_F(SafeFileTest, AFileMadeMeanwhileIsReplacedOnlyWhenAllowed) {
    struct Case {
        Replace replace;
        int error;  // 0: replaced
    };
    for (const Case c : {Case{Replace::Allowed, 0}, Case{Replace::Existing, EAGAIN},
                         Case{Replace::Never, EEXIST}}) {
        SCOPED_TRACE(static_cast<int>(c.replace));
        OutputFile late(path("NEW.PAK"));
        ASSERT_EQ(late.claim(c.replace), OutputFile::Claim::Ready);
        writeFileSafely(path("NEW.PAK"), "first", Replace::Never);
        try {
            late.write("second");
            EXPECT_EQ(c.error, 0);
        } catch (const SystemError& e) {
            EXPECT_EQ(e.error(), c.error) << e.what();
        }
        EXPECT_EQ(read("NEW.PAK"), c.error ? "first" : "second");
        fs::remove(dir_ / "NEW.PAK");
        EXPECT_TRUE(entries().empty());
    }
}

// After the rename only the folder sync can fail: the file is written, and saying just
// that the write failed would have an --append made again.
TEST_F(SafeFileTest, AFolderSyncFailingAfterTheRenameSaysTheFileHoldsTheNewContents) {
    put("P.PAK", "old");
    FaultyFiles disk({{Call::FolderSync, 1, Effect::IoError}});
    try {
        writeFileSafely(path("P.PAK"), "new", Replace::Allowed);
        ADD_FAILURE() << "no failure reported";
    } catch (const SystemError& e) {
        EXPECT_EQ(e.error(), EIO);
        EXPECT_STREQ(e.what(),
                     "written (it holds the new contents), but the disk failed to confirm it: "
                     "Input/output error");
    }
    EXPECT_EQ(read("P.PAK"), "new");
    EXPECT_EQ(entries(), std::vector<std::string>{"P.PAK"});
}

// A SIGKILL leaves its temporary file: shown as a leftover while no process holds it, and
// removed by the next write once a minute old.
TEST_F(SafeFileTest, TemporaryFilesLeftByAKillAreFoundAndRemovedOnceOld) {
    put("P.PAK", "old");
    const auto leftOver = [&](const std::string& name, int secondsAgo) {
        put(name, "half");
        const timespec times[2] = {{std::time(nullptr) - secondsAgo, 0},
                                   {std::time(nullptr) - secondsAgo, 0}};
        ::utimensat(AT_FDCWD, path(name).c_str(), times, 0);
    };
    leftOver(".P.PAK.oldone", 120);
    leftOver(".P.PAK.recent", 5);
    leftOver(".P.PAK.busy00", 120);
    leftOver(".Q.PAK.other0", 120);
    const int writing = ::open(path(".P.PAK.busy00").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(writing, LOCK_EX), 0);
    fs::create_symlink(dir_ / "P.PAK", dir_ / "LINK.PAK");

    EXPECT_EQ(leftoverTemporaryFiles(path("P.PAK")),
              (std::vector<std::string>{path(".P.PAK.oldone"), path(".P.PAK.recent")}));
    EXPECT_EQ(leftoverTemporaryFiles(path("LINK.PAK")), leftoverTemporaryFiles(path("P.PAK")));
    writeFileSafely(path("LINK.PAK"), "new", Replace::Allowed);
    EXPECT_EQ(read("P.PAK"), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{".P.PAK.busy00", ".P.PAK.recent",
                                                   ".Q.PAK.other0", "LINK.PAK", "P.PAK"}));
    ::close(writing);
}

}  // namespace
}  // namespace vk::test
