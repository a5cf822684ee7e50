// versekit-pack's whole command line, run in-process on words from the input, in a folder of
// its own: packs of both kinds (healthy ones, and the input's bytes as a pack of each kind and
// of neither), the same bytes as texts to import, a link, a folder, an empty pack, a grade
// history and the same bytes as FSRS's parameter file beside it (HOME and XDG_STATE_HOME point
// into the folder). Standard input holds the input's
// bytes too; what the commands write to standard output and error goes nowhere (libFuzzer's
// -close_fd_mask=3, added unless given), so only this target's own findings are told.
//
// Whatever the words, the run ends with an exit status of 0, 1 or 2; no temporary file is left
// behind; a file changes only when a word names it (or a link to it); the grade history is
// only ever read; the parameter file is changed by fit alone, into one that reads back; and
// every pack a command writes (all but export, which writes text under
// any name) is whole records of its kind.
//
// Input:
//   byte 0-1  the length of the file bytes (little endian, mod 16,384), then those bytes
//   then      a byte choosing the command word (kCommandWords; past its end none), then the
//             words, parted by NUL: a word of one byte from 0x80 is a word of kWords, any
//             other is taken as it is but for "/", made "_" so that every name stays in the
//             folder.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats/grade_history.h"
#include "packtool/commands/commands.h"
#include "records/card_identity.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "review/fsrs_parameters.h"

namespace {

namespace fs = std::filesystem;

int gReport = 2;           // standard error as it was before libFuzzer closed it
std::string gFolderShown;  // the run's folder, left as it is after a finding

void check(bool ok, const std::string& what) {
    if (ok) return;
    dprintf(gReport, "packtool_cli_fuzz: %s (the folder left: %s)\n", what.c_str(),
            gFolderShown.c_str());
    __builtin_trap();
}

constexpr const char* kCommandWords[] = {
    "import", "export", "check", "repair", "list", "split", "merge",  "delete",    "convert",
    "bibles", "verses", "due",   "stats",  "fit",  "help",  "--help", "--version",
};

// Options, values and the names of the folder's files.
constexpr const char* kWords[] = {
    "-o",
    "--output",
    "-f",
    "--format",
    "text",
    "tsv",
    "csv",
    "json",
    "crib",
    "--force",
    "--append",
    "--fold",
    "--upper",
    "--keep-lines",
    "--keep-going",
    "--split",
    "--keep-case",
    "--size",
    "0",
    "1",
    "2",
    "3",
    "120",
    "121",
    "-1",
    "99999999999999999999",
    "all",
    "--new",
    "--max",
    "--date",
    "2024-03-01",
    "2024-02-29",
    "1970-01-01",
    "9999-12-31",
    "2023-02-29",
    "--history",
    "hist.tsv",
    "--direction",
    "ref-to-verse",
    "verse-to-ref",
    "both",
    "--cards",
    "--count",
    "--schedule",
    "fsrs",
    "leitner",
    "--retention",
    "0.9",
    "0.70",
    "1.5",
    "fit",
    "--help",
    "-h",
    "--version",
    "-",
    "--",
    "-r",
    "--references",
    "--bible",
    "KJV",
    "John 3:16",
    "IN.PAK",
    "IN.PKU",
    "IN",
    "in.txt",
    "in.tsv",
    "in.csv",
    "in.json",
    "GOOD.PAK",
    "GOOD.PKU",
    "LINK.PAK",
    "DIR.PAK",
    "EMPTY.PAK",
    "OUT.PAK",
    "OUT.PKU",
    "out.txt",
    "out.tsv",
    "out.json",
    "OUT",
    "missing.PAK",
    "good.pak",
    "import",
    "export",
    "check",
    "repair",
    "list",
    "split",
    "merge",
    "delete",
    "convert",
    "due",
    "stats",
    "help",
    "1-2",
    "3,1",
    "DUE.PAK",
    "DUE.PKU",
};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string classicPack() {
    std::string bytes;
    for (int n = 1; n <= 3; ++n)
        bytes += vk::buildRecord("REF " + std::to_string(n),
                                 {"verse " + std::to_string(n), "second line", "", "", "", ""});
    return bytes;
}

std::string unicodePack() {
    std::string bytes;
    bytes += vk::buildUnicodeRecord("REF 1", {"verse 1", "second line", "", "", "", ""}).bytes;
    bytes += vk::buildUnicodeRecord("\u0418\u043d 3:16",
                                    {"\u0418\u0431\u043e \u0442\u0430\u043a", "", "", "", "", ""})
                 .bytes;
    bytes += vk::buildUnicodeRecord("\uc694\ud55c 3:16", {"\ud558\ub098\ub2d8", "", "", "", "", ""})
                 .bytes;
    return bytes;
}

// Grades of the healthy packs' cards, some days before the dates the words can give.
std::string historyOf(const fs::path& folder) {
    std::string text = std::string(vk::kHistoryHeader) + "\n";
    const std::pair<const char*, std::string> packs[] = {{"GOOD.PAK", classicPack()},
                                                         {"GOOD.PKU", unicodePack()}};
    for (const auto& [name, bytes] : packs) {
        const auto length = static_cast<std::size_t>(
            vk::recordLength(vk::packKindOf(name).value_or(vk::PackKind::Classic)));
        for (std::size_t n = 0; n * length < bytes.size(); ++n) {
            const vk::CardIdentity identity = vk::cardIdentity(bytes.substr(n * length, length));
            vk::GradeEvent event;
            event.time = 1709294400 - static_cast<std::time_t>(86400 * (n + 1));
            event.pack = (folder / name).string();
            event.card = static_cast<std::int64_t>(n + 1);
            event.fingerprint = identity.fingerprint;
            event.reference = identity.reference;
            event.grade = n % 2 ? vk::Grade::Missed : vk::Grade::Correct;
            text += vk::historyLine(event);
        }
    }
    return text + "a damaged line\n";
}

struct Folder {
    std::map<std::string, std::string> files;  // regular files (through links) and contents
    std::vector<std::string> hidden;           // names starting with "."
};

Folder look(const fs::path& folder) {
    Folder seen;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) seen.hidden.push_back(name);
        std::error_code error;
        if (fs::is_regular_file(entry.path(), error)) seen.files[name] = readWhole(entry.path());
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    gReport = ::dup(2);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(gReport)));
    // The run changes into a folder of its own for every input: what libFuzzer writes goes
    // where it was started. The commands' output is not looked at.
    static std::vector<std::string> added;
    bool prefixed = false, masked = false;
    for (int i = 1; i < *argc; ++i) {
        const std::string_view arg = (*argv)[i];
        prefixed = prefixed || arg.starts_with("-artifact_prefix=");
        masked = masked || arg.starts_with("-close_fd_mask=");
    }
    if (!prefixed) added.push_back("-artifact_prefix=" + fs::current_path().string() + "/");
    if (!masked) added.push_back("-close_fd_mask=3");
    static std::vector<char*> arguments(*argv, *argv + *argc);
    for (std::string& arg : added) arguments.insert(arguments.begin() + 1, arg.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.size() < 3) return 0;
    const std::size_t length = std::min<std::size_t>(
        (static_cast<std::size_t>(data[0]) | (data[1] << 8)) % 16384, input.size() - 2);
    const std::string_view bytes = input.substr(2, length);
    input.remove_prefix(2 + length);

    std::vector<std::string> words = {"versekit-pack"};
    if (!input.empty()) {
        const auto choice = static_cast<unsigned char>(input[0]);
        if (choice < std::size(kCommandWords)) words.emplace_back(kCommandWords[choice]);
        input.remove_prefix(1);
    }
    for (std::size_t start = 0; start < input.size() && words.size() < 40;) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        std::string word(input.substr(start, end - start));
        start = end + 1;
        if (word.size() == 1 && static_cast<unsigned char>(word[0]) >= 0x80) {
            word = kWords[(static_cast<unsigned char>(word[0]) - 0x80u) % kWordCount];
        } else {
            for (char& c : word)
                if (c == '/') c = '_';
        }
        words.push_back(std::move(word));
    }

    const fs::path previous = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "vk-packtool-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "no temporary folder");
    const fs::path folder = fs::canonical(pattern);
    gFolderShown = folder.string();
    fs::current_path(folder);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);

    for (const char* name : {"IN.PAK", "IN.PKU", "IN", "in.txt", "in.tsv", "in.csv", "in.json"})
        writeBytes(name, bytes);
    writeBytes("GOOD.PAK", classicPack());
    writeBytes("GOOD.PKU", unicodePack());
    writeBytes("EMPTY.PAK", "");
    fs::create_symlink("GOOD.PAK", "LINK.PAK");
    fs::create_directory("DIR.PAK");
    const std::string history = historyOf(folder);
    writeBytes("hist.tsv", history);
    fs::create_directories("state/versekit");
    fs::permissions("state/versekit", fs::perms::owner_all);
    writeBytes("state/versekit/history.tsv", history);
    writeBytes("state/versekit/fsrs-parameters.tsv", bytes);
    // Standard input: the input's bytes, read afresh by every run.
    check(std::freopen("IN", "rb", stdin) != nullptr, "standard input not reopened");

    const Folder before = look(folder);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int status = vk::packtool::runCommandLine(static_cast<int>(words.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    check(status == vk::packtool::kDone || status == vk::packtool::kRefused ||
              status == vk::packtool::kUsage,
          "an exit status other than 0, 1 or 2");

    const Folder after = look(folder);
    check(after.hidden.empty(), "a temporary file was left behind");
    // LINK.PAK and GOOD.PAK are one file.
    auto named = [&words](const std::string& name) {
        const bool linked = name == "GOOD.PAK" || name == "LINK.PAK";
        for (std::size_t i = 1; i < words.size(); ++i)
            if (words[i] == name || (linked && (words[i] == "GOOD.PAK" || words[i] == "LINK.PAK")))
                return true;
        return false;
    };
    for (const auto& [name, was] : before.files) {
        const auto now = after.files.find(name);
        if (!named(name))
            check(now != after.files.end() && now->second == was,
                  name + ": a file no word names was changed or removed");
    }
    check(readWhole("hist.tsv") == history && readWhole("state/versekit/history.tsv") == history,
          "the grade history was written");
    // export writes text under whatever name it is given, a pack's too.
    std::string command;
    for (std::size_t i = 1; i < words.size() && command.empty(); ++i)
        if (!words[i].empty() && words[i][0] != '-') command = words[i];
    const std::string parameters = readWhole("state/versekit/fsrs-parameters.tsv");
    if (parameters != bytes)
        check(command == "fit" && vk::review::fsrs::parseParameterFile(parameters).parameters,
              "the parameter file was changed, or not into one that reads back");
    for (const auto& [name, now] : after.files) {
        const auto kind = vk::packKindOf(name);
        if (!kind || command == "export" ||
            (before.files.count(name) && before.files.at(name) == now))
            continue;
        // Whole records; a damaged Unicode record may be copied as it is (merge).
        check(now.size() % static_cast<std::size_t>(vk::recordLength(*kind)) == 0,
              name + ": a pack written is not whole records of its kind");
    }

    check(std::freopen("/dev/null", "rb", stdin) != nullptr, "standard input not reopened");
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
