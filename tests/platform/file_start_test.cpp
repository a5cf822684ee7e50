// The start of a pack, read in pieces with a checkpoint between them: no more than asked
// for, whatever the file's size, and no wait for what is not a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/piece_file.h"
#include "platform/safe_file.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

class FileStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-start-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string numbered(std::size_t size) const {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
        return bytes;
    }

    fs::path dir_;
};

TEST_F(FileStartTest, ReadsNoMoreThanTheLimitAPieceAfterEachCheckpoint) {
    const std::string bytes = numbered(1000);
    std::ofstream(path("P.PAK"), std::ios::binary) << bytes;
    const struct {
        std::size_t limit, piece;
        std::size_t read;
        int checkpoints;  // one before each read, the one that finds the end included
    } cases[] = {
        {700, 256, 700, 3},    {1000, 256, 1000, 4}, {5000, 256, 1000, 5},
        {5000, 4096, 1000, 2}, {0, 256, 0, 0},
    };
    for (const auto& c : cases) {
        int checkpoints = 0;
        const std::string read =
            readFileStart(path("P.PAK"), c.limit, c.piece, [&checkpoints] { ++checkpoints; });
        EXPECT_EQ(read, bytes.substr(0, c.read)) << c.limit << " " << c.piece;
        EXPECT_EQ(checkpoints, c.checkpoints) << c.limit << " " << c.piece;
    }
}

// A file of twenty gibibytes that holds no data: its start alone is read, at once.
TEST_F(FileStartTest, AHugeSparseFileGivesItsStartAlone) {
    { std::ofstream(path("SPARSE.PAK")); }
    fs::resize_file(path("SPARSE.PAK"), std::uintmax_t{20} << 30);
    int checkpoints = 0;
    const std::string read =
        readFileStart(path("SPARSE.PAK"), 52920, 65536, [&checkpoints] { ++checkpoints; });
    EXPECT_EQ(read, std::string(52920, '\0'));
    EXPECT_EQ(checkpoints, 1);
}

// What a checkpoint throws (F1, a quit signal) ends the reading and closes the file.
TEST_F(FileStartTest, ACheckpointsThrowPassesThroughAndTheFileIsClosed) {
    std::ofstream(path("P.PAK"), std::ios::binary) << numbered(1000);
    struct Quit {};
    const auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = openFiles();
    int checkpoints = 0;
    EXPECT_THROW(readFileStart(path("P.PAK"), 1000, 100,
                               [&checkpoints] {
                                   if (++checkpoints == 3) throw Quit{};
                               }),
                 Quit);
    EXPECT_EQ(checkpoints, 3);
    EXPECT_EQ(openFiles(), before);
}

// A name that leads to a FIFO without a writer, a device, a folder or nothing is refused with
// the reason, before anything is read and without waiting.
TEST_F(FileStartTest, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path("PIPE.PAK").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", path("ZERO.PAK"));
    fs::create_directory(path("FOLDER.PAK"));
    const std::pair<std::string, std::string> cases[] = {
        {"PIPE.PAK", "not a regular file"},
        {"ZERO.PAK", "not a regular file"},
        {"FOLDER.PAK", "Is a directory"},
        {"NONE.PAK", "No such file or directory"},
    };
    for (const auto& [name, reason] : cases) {
        int checkpoints = 0;
        try {
            readFileStart(path(name), 52920, 65536, [&checkpoints] { ++checkpoints; });
            ADD_FAILURE() << name << " was read";
        } catch (const SystemError& failure) {
            EXPECT_EQ(failure.what(), reason) << name;
        }
        EXPECT_EQ(checkpoints, 0) << name;
    }
}

}  // namespace
}  // namespace vk::test
