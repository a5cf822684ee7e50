// The record file read and append path on a real temporary file holding the fuzz input:
// every record reads as 441 bytes, and an appended record lands at the true end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/record_file.h"
#include "records/pack_record.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
std::string gFolder;
std::string gPath;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One folder per process (every worker of -jobs runs this), removed when the process
    // ends; a crash keeps it with the file it failed on.
    gFolder = (std::filesystem::temp_directory_path() / "vk-record-fuzz-XXXXXX").string();
    if (!::mkdtemp(gFolder.data())) std::abort();
    gPath = gFolder + "/F.PAK";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gFolder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(gPath.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        vk::RecordFile file =
            vk::RecordFile::open(gPath, vk::Access::ReadWrite, vk::kPackRecordLength);
        check(file.length() == static_cast<std::int64_t>(size));
        const std::int64_t count = vk::recordCount(file.length());
        for (std::int64_t n = 1; n <= count; ++n) check(file.readRecord(n).size() == 441u);
        const std::string record = vk::buildRecord("APPENDED", {"line"});
        file.writeRecord(count + 1, record);
        check(file.length() == (count + 1) * 441);
        check(file.readRecord(count + 1) == record);
        check(file.isNamedBy(gPath));
    } catch (const vk::FileError&) {
        __builtin_trap();  // a regular file of any content opens, reads and takes a record
    }
    ::unlink(gPath.c_str());
    return 0;
}
