// The whole program on the in-memory console with virtual time: a hostile folder, a
// failing printer and any key script. Whatever the keys do, no pack with cards is ever
// deleted, every byte the program writes into a pack belongs to a whole, well-formed
// record, and the run always comes to rest.
//
// Input:
//   byte 0   the printer: bits 0-1 healthy / offline / fails after N lines (error 27) /
//            fails after N lines with another error; bits 2-6 N; bit 7 slow (1 ms a line,
//            so that the keyboard is looked at while it prints)
//   byte 1   bits 0-2 what stands in the folder (see placeFiles); bit 3 put the separator
//            at every separator position of the pack bytes; bits 4-7 how many generated
//            cards ("REF 1" / "verse 1", ...) the pack begins with (kGeneratedCards)
//   byte 2-3 the length of the tail that follows the generated cards (little endian,
//            mod 1400): a partial record, more records, text that is no pack
//   byte 4   how many bytes of the input make the tail, repeated to its length (none:
//            spaces)
//   then     those bytes, then the keys, one entry a byte (keyEntryFor)
// Keys are scripted before the program starts, each at its own virtual time: by
// default two seconds after the one before, longer than any pause or tone, so that each
// reaches a screen that waits for it; inside a burst they share the time of the first and
// are typed ahead (then dropped by a screen that flushes the keyboard), and a gap delays
// the next key so that it lands in the middle of a pause.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include <thread>
#include <utility>
#include <vector>

#include "formats/key_text.h"
#include "records/pack_record.h"
#include "scenario.h"

namespace {

namespace fs = std::filesystem;
using vk::Micros;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "program_fuzz: %s\n", what);
    __builtin_trap();
}

// --- the wall-clock watchdog: a livelock anywhere (even in timed waits, which move only
// the virtual clock) ends in a trap instead of a hang.

std::atomic<std::int64_t> gDeadline{0};  // steady-clock nanoseconds, 0 when disarmed
constexpr auto kWallLimit = std::chrono::seconds(10);

std::int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void watchdog() {
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::int64_t deadline = gDeadline.load();
        check(deadline == 0 || steadyNow() < deadline,
              "the program did not come to rest within the wall-clock limit");
    }
}

// --- the folder before and after.

enum class Kind { Regular, Link, Directory, Other };

struct Entry {
    Kind kind = Kind::Other;
    std::string bytes;   // a regular file's content
    std::string target;  // a link's target
};

using Listing = std::map<std::string, Entry>;

std::string readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Listing listFolder() {
    Listing listing;
    for (const fs::directory_entry& e : fs::directory_iterator(".")) {
        Entry entry;
        const fs::file_status st = fs::symlink_status(e.path());
        if (fs::is_symlink(st)) {
            entry.kind = Kind::Link;
            entry.target = fs::read_symlink(e.path()).string();
        } else if (fs::is_regular_file(st)) {
            entry.kind = Kind::Regular;
            entry.bytes = readWhole(e.path());
        } else if (fs::is_directory(st)) {
            entry.kind = Kind::Directory;
        }
        listing[e.path().filename().string()] = entry;
    }
    return listing;
}

// A link target no typed name can produce: names are typed in code page 437 and turned
// into UTF-8, which never holds a byte below 32.
const std::string kGoneTarget = "\x01gone";

// Offsets 15, 86, ... 370 of every record.
bool isSeparatorPosition(std::size_t offset) {
    const std::size_t inRecord = offset % vk::kPackRecordLength;
    return inRecord >= vk::kReferenceWidth &&
           (inRecord - vk::kReferenceWidth) % (vk::kVerseWidth + 1) == 0;
}

// --- the input.

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t next() { return more() ? data[at++] : 0; }
};

constexpr int kGeneratedCards[16] = {0, 1, 2, 3, 4, 5, 6, 8, 12, 20, 60, 119, 120, 121, 1, 2};
constexpr int kFailKinds[4] = {25, 57, 61, 99};

// The tail's length is independent of how many of its bytes the input gives, so that a
// mutation of the length alone keeps the keys that follow in place.
std::string packBytes(Reader& in, int generated, std::size_t tailLength, std::size_t given,
                      bool stamp) {
    std::string bytes = vk::test::packOf(generated);
    given = std::min(given, in.size - in.at);
    const std::string pattern(reinterpret_cast<const char*>(in.data + in.at), given);
    in.at += given;
    for (std::size_t i = 0; i < tailLength; ++i)
        bytes += pattern.empty() ? ' ' : pattern[i % pattern.size()];
    if (stamp) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (isSeparatorPosition(i)) bytes[i] = vk::kLineSeparator;
    }
    return bytes;
}

void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// 0 nothing; 1 P.PAK; 2 P.PAK and a healthy Q.PAK; 3 P.PAK a link to Q.PAK holding the
// bytes; 4 P.PAK a link to nothing, Q.PAK the bytes; 5 P.PAK a folder, Q.PAK the bytes;
// 6 the bytes as p.pak (listed like P.PAK, but another name); 7 P.PAK and a FIFO Q.PAK.
void placeFiles(int placement, const std::string& bytes) {
    switch (placement) {
        case 1:
            writeBytes("P.PAK", bytes);
            break;
        case 2:
            writeBytes("P.PAK", bytes);
            writeBytes("Q.PAK", vk::test::packOf(2));
            break;
        case 3:
            writeBytes("Q.PAK", bytes);
            fs::create_symlink("Q.PAK", "P.PAK");
            break;
        case 4:
            writeBytes("Q.PAK", bytes);
            fs::create_symlink(kGoneTarget, "P.PAK");
            break;
        case 5:
            writeBytes("Q.PAK", bytes);
            fs::create_directory("P.PAK");
            writeBytes("P.PAK/INSIDE.PAK", vk::test::packOf(1));
            break;
        case 6:
            writeBytes("p.pak", bytes);
            break;
        case 7:
            writeBytes("P.PAK", bytes);
            check(::mkfifo("Q.PAK", 0666) == 0, "mkfifo failed");
            break;
        default:
            break;
    }
}

// --- the keys.

struct KeyEntry {
    std::string text;
    bool typed = false;  // each character one key, all at one time (a name typed quickly)
};

KeyEntry single(std::string text) {
    return {std::move(text), false};
}
KeyEntry typed(std::string text) {
    return {std::move(text), true};
}

// Bytes from 0x80 pick the keys that move the program on most often.
const std::vector<KeyEntry>& usefulKeys() {
    static const std::vector<KeyEntry> keys = {
        single("1"),
        single("2"),
        single("3"),
        single("4"),
        single("5"),
        single("6"),
        single("1"),
        single("2"),
        single("3"),
        single("4"),
        single("y"),
        single("n"),
        single("Y"),
        single("N"),
        single("e"),
        single("E"),
        single("\r"),
        single("\r"),
        single("\r"),
        single("\r"),
        single(vk::key::kEsc),
        single(vk::key::kEsc),
        single(vk::key::kBackspace),
        typed("P.PAK\r"),
        typed("P.PAK\r"),
        typed("Q.PAK\r"),
        typed("N.PAK\r"),
        single(vk::key::kPgUp),
        single(vk::key::kPgDn),
        single(vk::key::kPgDn),
        single(vk::key::kF1),
        single(vk::key::kLeft),
        single(vk::key::kUnknown),
        single("0"),
        single("7"),
        single("8"),
        single("9"),
        single("a"),
        single("x"),
        single(" "),
        single("\\"),
        typed("JOHN 3:16\r"),
        typed("For God so loved the world\r"),
    };
    return keys;
}

enum class Control { None, Burst, Gap, Extended, Raw };

// What one input byte means: a key entry, or a control of the script.
Control keyEntryFor(std::uint8_t b, KeyEntry& entry) {
    switch (b) {
        case 0x00:
        case 0x0D:
            entry = single(vk::key::kEnter);
            return Control::None;
        case 0x08:
        case 0x7F:
            entry = single(vk::key::kBackspace);
            return Control::None;
        case 0x1B:
            entry = single(vk::key::kEsc);
            return Control::None;
        case 0x01:
            entry = single(vk::key::kPgUp);
            return Control::None;
        case 0x02:
            entry = single(vk::key::kPgDn);
            return Control::None;
        case 0x03:
            entry = single(vk::key::kF1);
            return Control::None;
        case 0x04:
            entry = single(vk::key::kLeft);
            return Control::None;
        case 0x05:
            entry = single(vk::key::kUnknown);
            return Control::None;
        case 0x06:
            entry = typed("P.PAK\r");
            return Control::None;
        case 0x07:
            entry = typed("Q.PAK\r");
            return Control::None;
        case 0x0E:
            entry = typed("N.PAK\r");
            return Control::None;
        case 0x0F:
            entry = typed(std::string(70, 'w'));  // a verse line to its last column
            return Control::None;
        case 0x10:
            return Control::Burst;
        case 0x11:
            return Control::Gap;  // the next byte times 25 ms
        case 0x12:
            return Control::Extended;  // the next byte is a scan code
        case 0x13:
            return Control::Raw;  // the next byte is a key as it is
        case 0x14:
            entry = typed("p.pak\r");
            return Control::None;
        default:
            break;
    }
    if (b < 0x80) {
        entry = single(std::string(1, static_cast<char>(b)));
        return Control::None;
    }
    const auto& keys = usefulKeys();
    entry = keys[(b - 0x80u) % keys.size()];
    return Control::None;
}

constexpr Micros kSpacing{2000000};
constexpr Micros kGapUnit{25000};
constexpr Micros kPerKey{5000000};
constexpr Micros kSlack{60000000};
constexpr int kMaxKeys = 3000;

// --- the invariants on the files.

// The program only ever writes whole records built by buildRecord at record boundaries,
// so for a regular file whose bytes changed from `before` (empty for a new file) to
// `after`:
//  - nothing is cut off: after is at least as long as before;
//  - every record holding a changed or new byte is whole in after and pack-shaped;
//  - a file that grew ends on a record boundary;
//  - every byte past the old end is typed text or space padding: at least 32, and a
//    backslash only at a separator position (card lines refuse it);
//  - a file that was not pack-shaped is never written into;
//  - a file that was pack-shaped (or new) stays pack-shaped.
void checkWrittenPack(const std::string& before, const std::string& after) {
    if (before == after) return;
    const std::size_t record = vk::kPackRecordLength;
    check(vk::isPackShaped(before), "a file that is not pack-shaped was written into");
    check(after.size() >= before.size(), "a pack was cut short");
    for (std::size_t first = 0; first < after.size(); first += record) {
        const std::size_t end = std::min(after.size(), first + record);
        bool touched = end > before.size();
        for (std::size_t i = first; !touched && i < end; ++i) touched = before[i] != after[i];
        if (!touched) continue;
        check(end - first == record, "a changed record is not whole");
        check(vk::isPackShaped(std::string_view(after).substr(first, record)),
              "a written record has a separator out of place");
    }
    if (after.size() > before.size())
        check(after.size() % record == 0, "a pack grew by something other than whole records");
    for (std::size_t i = before.size(); i < after.size(); ++i) {
        const auto c = static_cast<unsigned char>(after[i]);
        check(c >= 32, "a byte past the old end of a pack is a control byte (a hole?)");
        check(c != vk::kLineSeparator || isSeparatorPosition(i),
              "a backslash was typed into a card line");
    }
    check(vk::isPackShaped(after), "a pack-shaped file lost its shape");
}

void checkFolder(const Listing& before, const Listing& after) {
    for (const auto& [name, was] : before) {
        const auto now = after.find(name);
        switch (was.kind) {
            case Kind::Regular:
                // Only an empty pack may be deleted.
                if (!was.bytes.empty())
                    check(now != after.end() && now->second.kind == Kind::Regular,
                          "a file with content was deleted or replaced");
                break;
            case Kind::Link:
                check(now != after.end() && now->second.kind == Kind::Link &&
                          now->second.target == was.target,
                      "a link was deleted or replaced");
                break;
            case Kind::Directory:
            case Kind::Other:
                check(now != after.end() && now->second.kind == was.kind,
                      "a folder or a special file was deleted or replaced");
                break;
        }
    }
    check(after.find(kGoneTarget) == after.end(), "a file was created through a link");
    static const std::string kNothing;
    for (const auto& [name, now] : after) {
        if (now.kind != Kind::Regular) continue;
        const auto was = before.find(name);
        const bool wasRegular = was != before.end() && was->second.kind == Kind::Regular;
        checkWrittenPack(wasRegular ? was->second.bytes : kNothing, now.bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every confirmed card and every new pack is synced: on a memory file system those
    // syncs cost nothing, and the runs are about twice as fast.
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 0);
    // The program must never reach a real home folder, whatever it looks up there.
    static std::string home = (fs::temp_directory_path() / "vk-program-fuzz-home-XXXXXX").string();
    if (!::mkdtemp(home.data())) std::abort();
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_STATE_HOME", home.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    });
    std::thread(watchdog).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const std::uint8_t printerByte = in.next();
    const std::uint8_t folderByte = in.next();
    const std::size_t tailLow = in.next();
    const std::size_t tailLength = (tailLow | (static_cast<std::size_t>(in.next()) << 8)) % 1400;
    const std::size_t tailGiven = in.next();

    gDeadline.store(steadyNow() + std::chrono::nanoseconds(kWallLimit).count());
    {
        vk::test::Scenario s;  // chdirs into its own fresh folder

        switch (printerByte & 3) {
            case 1:
                s.printer.offline = true;
                break;
            case 2:
                s.printer.failAfterLines = (printerByte >> 2) & 31;
                break;
            case 3:
                s.printer.failAfterLines = (printerByte >> 2) & 15;
                s.printer.failKind = kFailKinds[(printerByte >> 5) & 3];
                break;
            default:
                break;
        }
        if (printerByte & 0x80) {
            s.printer.clock = &s.clock;
            s.printer.lineTime = Micros(1000);
        }

        const std::string bytes = packBytes(in, kGeneratedCards[folderByte >> 4], tailLength,
                                            tailGiven, (folderByte & 8) != 0);
        placeFiles(folderByte & 7, bytes);
        const Listing before = listFolder();

        // The whole script is queued before the program starts, so that what arrives when
        // depends on the input alone and never on how the two threads happen to run.
        const Micros start = s.clock.time;
        Micros at = start;
        Micros gap{0};
        bool burst = false;
        bool burstBegun = false;  // whether the burst's first key is queued
        int keys = 0;
        auto queue = [&](const std::string& keyText, bool sameTime) {
            if (!sameTime) at += (burst && burstBegun ? Micros(0) : kSpacing) + gap;
            burstBegun = burst;
            gap = Micros(0);
            s.console.pressAt(at, keyText);
            ++keys;
        };
        while (in.more() && keys < kMaxKeys) {
            KeyEntry entry;
            switch (keyEntryFor(in.next(), entry)) {
                case Control::Burst:
                    burst = !burst;
                    burstBegun = false;
                    continue;
                case Control::Gap:
                    gap += kGapUnit * in.next();
                    continue;
                case Control::Extended:
                    entry = single(vk::key::extended(static_cast<char>(in.next())));
                    break;
                case Control::Raw:
                    entry = single(std::string(1, static_cast<char>(in.next())));
                    break;
                case Control::None:
                    break;
            }
            if (!entry.typed) {
                queue(entry.text, false);
                continue;
            }
            for (std::size_t i = 0; i < entry.text.size(); ++i)
                queue(std::string(1, entry.text[i]), i > 0);
        }

        s.start();
        s.settle();

        // The virtual clock moves only while the program waits; each key may start a
        // pause, a tone or a slow printout of a few seconds at most, never more.
        check(s.clock.time - start <= (at - start) + kPerKey * keys + kSlack,
              "the virtual clock ran far past the script (a livelock in timed waits?)");

        // The program now waits for a key that never comes (or has ended): nothing
        // changes the folder while it is looked at.
        checkFolder(before, listFolder());
    }  // the script ends, the program leaves, the folder is removed
    gDeadline.store(0);
    return 0;
}
