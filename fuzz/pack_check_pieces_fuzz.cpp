// versekit-pack's check of a pack read in pieces against the check of the whole pack: the
// findings of checkRecords over pieces of whole records, cut where the input says and where
// the command's own reader (PackInput, reading a real file in parts that grow from 8 records)
// cuts them, are those of checkPack over the bytes whole, in the same order; the reader gives
// every byte once and tells the kind the name says, or for a name of neither kind the kind of
// the bytes whole.
//
// Input: byte 0 bits 0-1 the file's name (P.PAK, P.PKU, P.BIN: told by its bytes, P.PAK
// again); bits 2-7 and byte 1 the pieces' lengths in records (1 to 8); the rest the pack, up
// to 60,000 bytes (-max_len), more than the reader's first parts of either kind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "packtool/commands/support.h"
#include "packtool/pack_check.h"
#include "records/unicode_record.h"

namespace {

namespace fs = std::filesystem;
using vk::PackKind;
using vk::packtool::Finding;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool same(const std::vector<Finding>& a, const std::vector<Finding>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].card != b[i].card || a[i].place != b[i].place || a[i].line != b[i].line ||
            a[i].fault != b[i].fault || a[i].message != b[i].message)
            return false;
    return true;
}

// Pieces of 1 to 8 whole records by turns of the bits of `cuts`, a partial record only at the
// end of the last.
std::vector<Finding> checkedInPieces(std::string_view bytes, PackKind kind, unsigned cuts) {
    const auto length = static_cast<std::size_t>(vk::recordLength(kind));
    std::vector<Finding> findings;
    unsigned turn = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t records = 1 + ((cuts >> (turn++ % 12)) & 7);
        const std::string_view piece = bytes.substr(at, records * length);
        vk::packtool::checkRecords(piece, static_cast<int>(at / length) + 1, findings, kind);
        at += piece.size();
    }
    return findings;
}

fs::path gFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 0);
    static std::string folder = (fs::temp_directory_path() / "vk-check-fuzz-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    gFolder = folder;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(gFolder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const unsigned cuts = (data[0] >> 2) | (static_cast<unsigned>(data[1]) << 6);

    for (const PackKind kind : {PackKind::Classic, PackKind::Unicode})
        check(same(checkedInPieces(bytes, kind, cuts), vk::packtool::checkPack(bytes, 1, kind)));

    static const char* const kNames[4] = {"P.PAK", "P.PKU", "P.BIN", "P.PAK"};
    const std::string name = (gFolder / kNames[data[0] & 3]).string();
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const PackKind expected =
        vk::packtool::kindByName(name).value_or(vk::packtool::kindByBytes(bytes));
    vk::packtool::PackInput input(name);
    check(input.kind() == expected);
    std::vector<Finding> read;
    std::size_t given = 0;
    const auto length = input.read([&](std::string_view part, int firstCard, PackKind kind) {
        check(kind == expected);
        check(static_cast<std::size_t>(firstCard - 1) *
                  static_cast<std::size_t>(vk::recordLength(kind)) ==
              given);
        check(bytes.substr(given, part.size()) == part);
        given += part.size();
        vk::packtool::checkRecords(part, firstCard, read, kind);
    });
    check(length && *length == bytes.size() && given == bytes.size());
    check(same(read, vk::packtool::checkPack(bytes, 1, expected)));
    ::unlink(name.c_str());
    return 0;
}
