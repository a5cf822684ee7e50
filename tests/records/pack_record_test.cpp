/*
 * Checks the classic record of 441 bytes from its layout up to the file that holds it, and then
 * how file errors are sorted. Records are built in memory and read back by position, and the same
 * builder supplies the packs for the shape check and the record file. The count of records comes
 * from a file's length alone, and the number after it is where a new record is appended. Errors
 * travel as numeric kinds, which one function derives from the system's codes and another turns
 * into the place where the program resumes.
 */
#include "records/pack_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

#include "packs/error_handler.h"
#include "packs/pack_shape.h"
#include "platform/file_error.h"
#include "platform/record_file.h"

namespace vk {
namespace {

// Half of 441 is 220.5, so there is never a tie: a rest of 220 bytes is dropped and 221 counts as
// a record.
TEST(RecordCount, RoundsToTheNearestRecord) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The huge length leaves a rest of 32 bytes, since 1133786848 records take 499999999968, and
    // so rounds down. At the largest length, adding half a record before dividing would overflow,
    // so the expected count is made from quotient and remainder. A negative length counts as no
    // records.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0},
        {100, 0},
        {220, 0},
        {221, 1},
        {441, 1},
        {2 * 441, 2},
        {2 * 441 + 220, 2},
        {2 * 441 + 221, 3},
        {500'000'000'000, 1'133'786'848},  // a huge sparse pack counts beyond 2^30
        {kMax, kMax / 441 + (kMax % 441 > 220)},
        {-1, 0},
    };
    for (auto [length, count] : cases) EXPECT_EQ(recordCount(length), count) << length;
}

TEST(BuildRecord, LayoutOfAWrittenRecord) {
    std::string record = buildRecord("JOHN 3:16", {"For God so", "", "", "", "", "last"});
    ASSERT_EQ(record.size(), 441u);
    EXPECT_EQ(record.substr(0, 15), "JOHN 3:16      ");
    for (int offset : {15, 86, 157, 228, 299, 370}) EXPECT_EQ(record[offset], '\\') << offset;
    EXPECT_EQ(record.substr(16, 70), "For God so" + std::string(60, ' '));
    EXPECT_EQ(record.substr(87, 70), std::string(70, ' '));
    EXPECT_EQ(record.substr(371), "last" + std::string(66, ' '));
    // Over-long fields are cut to their widths, never pushed into the next field.
    std::string cut = buildRecord(std::string(20, 'R'), {std::string(80, 'x')});
    // The cut reference must leave the first separator at 15. The line of 80 would run over the
    // second one, at 86, if it were not cut to 70.
    EXPECT_EQ(cut.substr(0, 16), std::string(15, 'R') + "\\");
    EXPECT_EQ(cut[86], '\\');
}

TEST(PackRecord, ReadsByPositionDespiteAStrayBackslash) {
    // Both the reference and the first line hold a backslash of their own. Splitting at
    // backslashes would shift every later field; reading by offset does not.
    std::string record = buildRecord("A\\B", {"one \\ two", "second"});
    PackRecord read = PackRecord::fromBytes(record);
    EXPECT_EQ(read.reference, "A\\B" + std::string(12, ' '));
    EXPECT_EQ(read.lines[0], "\\one \\ two" + std::string(61, ' '));
    EXPECT_EQ(read.lines[1], "\\second" + std::string(64, ' '));
    // A partial record reads as if filled with spaces.
    PackRecord partial = PackRecord::fromBytes(record.substr(0, 230));
    // 230 bytes end just inside the fourth line, whose separator is at 228. That line keeps its
    // backslash and is filled up to its full 71 bytes.
    EXPECT_EQ(partial.lines[3], "\\" + std::string(70, ' '));
}

TEST(PackShape, OnlyEmptyFilesAndFilesWithEverySeparatorInPlace) {
    const std::string two = buildRecord("A", {}) + buildRecord("B", {});
    std::string stray = two;
    // Spoils the third separator of the second record, so a check that looked only at the first
    // record would miss it.
    stray[441 + 157] = 'x';
    // A partial last record may end before its separator when a whole record precedes it. The same
    // 15 bytes alone are refused, because then the file shows no separator at all; one byte more
    // is enough.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {two, true},
        {two.substr(0, 441 + 16), true},  // a partial last record with its first separator
        {two.substr(0, 441 + 15), true},  // ... or ending before it
        {std::string(15, 'R'), false},    // too short to hold a separator
        {two.substr(0, 16), true},
        {stray, false},
        {"Notes for Sunday\nJohn 3:16\n", false},
    };
    for (const auto& [bytes, shaped] : cases)
        EXPECT_EQ(isPackShaped(bytes), shaped) << bytes.size() << " bytes: " << bytes.substr(0, 20);
}

TEST(PackShape, AFileIsReadToItsEndInChunks) {
    const std::string path = ::testing::TempDir() + "vk-shape.PAK";
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += buildRecord("R", {});
    bytes[290 * 441 + 299] = 'x';  // past the first chunk of 256 records
    // The intact file is tried as well as the spoiled one, so that a check giving the same answer
    // for both cannot pass.
    for (const bool damaged : {false, true}) {
        std::string content = bytes;
        if (!damaged) content[290 * 441 + 299] = '\\';
        {
            // Closed before the record file opens it, which makes sure the buffered bytes have
            // reached the file.
            std::FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        RecordFile file = RecordFile::open(path, Access::ReadWrite, kPackRecordLength);
        EXPECT_EQ(isPackShaped(file), !damaged);
    }
    std::remove(path.c_str());
}

TEST(RecordFile, AppendsAtTheTrueEndOfAHugeFile) {
    const std::string path = ::testing::TempDir() + "vk-huge.PAK";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fclose(f);
    constexpr std::int64_t kLength = 500'000'000'000;
    // Lengthening the file this way writes no data, so it takes hardly any disk space where sparse
    // files are supported. Elsewhere the test is skipped, after removing its file.
    if (::truncate(path.c_str(), kLength) != 0) {
        std::remove(path.c_str());
        GTEST_SKIP() << "no sparse files of 500 GB here";
    }
    RecordFile file = RecordFile::open(path, Access::ReadWrite, kPackRecordLength);
    // The rest of 32 bytes is not counted, so the new record starts on the record boundary at
    // 499999999968 and overwrites it. The file then ends exactly at the new number times 441, as
    // the next checks ask.
    const std::int64_t next = recordCount(file.length()) + 1;
    EXPECT_EQ(next, 1'133'786'849);
    const std::string record = buildRecord("LAST", {"line"});
    file.writeRecord(next, record);
    EXPECT_EQ(file.length(), next * 441);
    EXPECT_EQ(file.readRecord(next), record);
    // Records are numbered from 1, so 0 is refused. The other number is the largest whose end
    // still fits in 64 bits.
    for (std::int64_t beyond : {std::int64_t{0}, std::numeric_limits<std::int64_t>::max() / 441}) {
        try {
            file.writeRecord(beyond, record);
            // Reached only if the write did not throw.
            ADD_FAILURE() << beyond;
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), 63) << beyond;  // "Bad record number", nothing written
        }
    }
    EXPECT_EQ(file.length(), next * 441);
    std::remove(path.c_str());
}

// Several system codes share a kind, such as ENOENT and ENOTDIR under 76, so a kind cannot be
// turned back into its code.
TEST(ErrorKinds, OperatingSystemErrorsMapToTheirKinds) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 76}, {EACCES, 70}, {ENOSPC, 61},       {ENOTDIR, 76}, {EPERM, 70},
        {EROFS, 70},  {EMFILE, 67}, {ENAMETOOLONG, 64}, {EISDIR, 64},  {EIO, 57},
    };
    for (auto [e, kind] : cases) EXPECT_EQ(errorKindFromErrno(e), kind) << e;
    EXPECT_EQ(errorDescription(70), "Permission denied");
    EXPECT_EQ(errorDescription(52), "Bad file name or number");
}

TEST(GlobalErrorHandler, RuleTable) {
    struct Case {
        Operation operation;
        int kind;
        Resume resume;
    };
    // The outcome depends on the pair, not on the kind alone: 64 returns to the menu when a pack
    // file is opened but is fatal in the selection listing.
    const Case cases[] = {
        {Operation::SelectionListing, 53, Resume::SelectionPrompt},
        {Operation::EntryListing, 53, Resume::EntryNamePrompt},
        {Operation::ReviewListing, 53, Resume::ReviewNamePrompt},
        {Operation::PackFilesListing, 53, Resume::PackFilesEnd},
        {Operation::OpenPackFile, 52, Resume::MainMenuRedraw},
        {Operation::OpenPackFile, 64, Resume::MainMenuRedraw},
        {Operation::DeleteEmptyPack, 53, Resume::SelectionStart},
        {Operation::DeleteEmptyPack, 64, Resume::SelectionStart},
        {Operation::OpenEditPack, 52, Resume::EditMenu},
        {Operation::OpenPackFile, 55, Resume::DamagedPack},
        {Operation::Other, 62, Resume::DamagedPack},
        {Operation::OpenPackFile, 70, Resume::Fatal},
        {Operation::SelectionListing, 64, Resume::Fatal},
        {Operation::Other, 61, Resume::Fatal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(globalRule(c.operation, c.kind), c.resume)
            << static_cast<int>(c.operation) << " kind " << c.kind;
}

TEST(RecordFile, OpeningRefusesWhatIsNotARegularFile) {
    // A device and a directory, opened in the mode that also accepts read-only access. Both must
    // give kind 64, not a complaint about permissions.
    for (const char* name : {"/dev/null", "/tmp"}) {
        try {
            RecordFile::open(name, Access::ReadWriteOrReadOnly, kPackRecordLength);
            ADD_FAILURE() << name;
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), 64) << name;
        }
    }
    // An empty name has a kind of its own, 52, apart from the 64 for names that lead to something
    // other than a regular file.
    try {
        RecordFile::open("", Access::ReadWrite, kPackRecordLength);
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), 52);
    }
}

}  // namespace
}  // namespace vk
