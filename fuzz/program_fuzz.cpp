// The whole program on the in-memory console with virtual time: a hostile folder of packs of
// both kinds, a hostile grade history, a failing printer and any key script, in every way the
// program can be run (plain, --review with and without --new, --typed, --first-letters).
// Whatever the keys do, no pack with cards is ever deleted, every byte the program writes into
// a pack belongs to a whole, well-formed record of the pack's kind, the history only grows by
// whole grade lines, and the run always comes to rest.
//
// Input:
//   byte 0   the run: bits 0-1 how answers are given (spoken / --typed / --first-letters /
//            spoken); bit 2 --review; bits 3-4 its --new (none, 0, 1, 3); bit 5 the pack of
//            the input is a Unicode pack (*.PKU, its generated cards in several scripts); bit 6
//            a healthy pack of the other kind beside it (R.PKU or R.PAK, some of its cards
//            copies of the input pack's); bit 7 a grade history follows the pack (see
//            writeHistory)
//   byte 1   the printer: bits 0-1 healthy / offline / fails after N lines (error 27) /
//            fails after N lines with another error; bits 2-6 N; bit 7 slow (1 ms a line,
//            so that the keyboard is looked at while it prints)
//   byte 2   bits 0-2 what stands in the folder (see placeFiles); bit 3 put the separator
//            at every separator position of the pack bytes; bits 4-7 how many generated
//            cards ("REF 1" / "verse 1", ...) the pack begins with (kGeneratedCards)
//   byte 3-4 the length of the tail that follows the generated cards (little endian,
//            mod 1400, in Unicode packs times 4): a partial record, more records, text that
//            is no pack
//   byte 5   how many bytes of the input make the tail, repeated to its length (none:
//            spaces)
//   then     those bytes, the history when byte 0 asks for one, then the keys, one entry a
//            byte (keyEntryFor)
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
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "formats/grade_history.h"
#include "formats/key_decoder.h"
#include "formats/key_text.h"
#include "records/card_identity.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "review/daily_review.h"
#include "scenario.h"
#include "text/unicode_text.h"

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

// The separators of every record: offsets 15, 86, ... 370 of a classic one, 60, 341, ...
// 1465 of a Unicode one.
bool isSeparatorPosition(std::size_t offset, vk::PackKind kind) {
    const bool unicode = kind == vk::PackKind::Unicode;
    const std::size_t inRecord = offset % static_cast<std::size_t>(vk::recordLength(kind));
    const std::size_t first = unicode ? vk::kUnicodeReferenceBytes : vk::kReferenceWidth;
    const std::size_t step = (unicode ? vk::kUnicodeLineBytes : vk::kVerseWidth) + 1;
    return inRecord >= first && (inRecord - first) % step == 0;
}

vk::PackKind kindOfName(const std::string& name) {
    return vk::packKindOf(name).value_or(vk::PackKind::Classic);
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

// The texts of the generated Unicode cards, by turns: plain ASCII (the same card as the
// classic pack's card of that number, as a converted copy is), Cyrillic, Hangul with a Han
// word, and Devanagari with its vowel signs and a decomposed accent.
std::string unicodeCard(int n) {
    const std::string number = std::to_string(n);
    switch (n % 4) {
        case 1:
            return vk::test::unicodeRecord(
                "REF " + number, {"verse " + number, "second line", "", "", "", "sixth line"});
        case 2:
            return vk::test::unicodeRecord(
                "\u0418\u043d 3:" + number,
                {"\u0418\u0431\u043e \u0442\u0430\u043a \u0432\u043e\u0437\u043b\u044e"
                 "\u0431\u0438\u043b \u0411\u043e\u0433 \u043c\u0438\u0440 " +
                     number,
                 "\u2014 (\u0441\u043c. \u0441\u0442\u0438\u0445 1) \u00ab\u0441\u044b"
                 "\u043d\u0430\u00bb"});
        case 3:
            return vk::test::unicodeRecord(
                "\uc694\ud55c 3:" + number,
                {"\ud558\ub098\ub2d8\uc774 \uc138\uc0c1\uc744 \uc774\ucc98\ub7fc "
                 "\u4e16\u754c " +
                     number,
                 "", "\uc0ac\ub791\ud558\uc0ac"});
        default:
            return vk::test::unicodeRecord(
                "\u092f\u0942\u0939\u0928\u094d\u0928\u093e " + number,
                {"\u0915\u094d\u092f\u094b\u0902\u0915\u093f \u092a\u0930\u092e"
                 "\u0947\u0936\u094d\u0935\u0930 " +
                     number,
                 "cafe\u0301 na\u00efve"});
    }
}

std::string packOf(vk::PackKind kind, int cards) {
    if (kind == vk::PackKind::Classic) return vk::test::packOf(cards);
    std::string bytes;
    for (int n = 1; n <= cards; ++n) bytes += unicodeCard(n);
    return bytes;
}

// The tail's length is independent of how many of its bytes the input gives, so that a
// mutation of the length alone keeps the keys that follow in place.
std::string packBytes(Reader& in, vk::PackKind kind, int generated, std::size_t tailLength,
                      std::size_t given, bool stamp) {
    std::string bytes = packOf(kind, generated);
    given = std::min(given, in.size - in.at);
    const std::string pattern(reinterpret_cast<const char*>(in.data + in.at), given);
    in.at += given;
    for (std::size_t i = 0; i < tailLength; ++i)
        bytes += pattern.empty() ? ' ' : pattern[i % pattern.size()];
    if (stamp) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (isSeparatorPosition(i, kind)) bytes[i] = vk::kLineSeparator;
    }
    return bytes;
}

void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// 0 nothing; 1 P; 2 P and a healthy Q; 3 P a link to Q holding the bytes; 4 P a link to
// nothing, Q the bytes; 5 P a folder, Q the bytes; 6 the bytes as p (listed like P, but
// another name); 7 P and a FIFO Q. P and Q are P.PAK and Q.PAK, or P.PKU and Q.PKU.
void placeFiles(int placement, const std::string& bytes, vk::PackKind kind) {
    const bool unicode = kind == vk::PackKind::Unicode;
    const std::string p = unicode ? "P.PKU" : "P.PAK";
    const std::string q = unicode ? "Q.PKU" : "Q.PAK";
    switch (placement) {
        case 1:
            writeBytes(p, bytes);
            break;
        case 2:
            writeBytes(p, bytes);
            writeBytes(q, packOf(kind, 2));
            break;
        case 3:
            writeBytes(q, bytes);
            fs::create_symlink(q, p);
            break;
        case 4:
            writeBytes(q, bytes);
            fs::create_symlink(kGoneTarget, p);
            break;
        case 5:
            writeBytes(q, bytes);
            fs::create_directory(p);
            writeBytes(p + "/INSIDE" + (unicode ? ".PKU" : ".PAK"), packOf(kind, 1));
            break;
        case 6:
            writeBytes(unicode ? "p.pku" : "p.pak", bytes);
            break;
        case 7:
            writeBytes(p, bytes);
            check(::mkfifo(q.c_str(), 0666) == 0, "mkfifo failed");
            break;
        default:
            break;
    }
}

// --- the grade history.

// The moment of every review: fixed, so that an input replays as it ran.
constexpr std::time_t kReviewMoment = 1709294400;  // 2024-03-01T12:00:00Z
constexpr int kDaysAgo[16] = {0, 1, 1, 2, 3, 4, 5, 7, 8, 13, 16, 21, 32, 64, 400, -3};

// The history's bytes, from the input: a count byte (bits 0-5; bit 6 the header first, bit
// 7 the history a link to the file that holds it), then two bytes for each grade line
// made of a card the folder holds (byte a: bit 7 the other kind's pack R, bits 0-6 the card's
// number less one; byte b: bits 0-3 how many days ago (kDaysAgo), bit 4 the direction, bit 5
// correct, bit 6 a retest, bit 7 a fingerprint the card no longer has), then a length byte
// and as many bytes of raw text after them: damaged lines, a torn end, a header in the
// middle. Lines of cards that are not there stay lines of grades of another pack.
std::string historyBytes(Reader& in, const std::string& packName, const std::string& packBytes,
                         vk::PackKind kind, const std::string& otherName,
                         const std::string& otherBytes, vk::PackKind otherKind) {
    std::string text;
    const std::uint8_t count = in.next();
    if (count & 64) text += std::string(vk::kHistoryHeader) + "\n";
    const int lines = count & 63;
    for (int i = 0; i < lines && in.more(); ++i) {
        const std::uint8_t a = in.next();
        const std::uint8_t b = in.next();
        const bool other = (a & 0x80) && !otherName.empty();
        const std::string& bytes = other ? otherBytes : packBytes;
        const vk::PackKind recordKind = other ? otherKind : kind;
        const auto length = static_cast<std::size_t>(vk::recordLength(recordKind));
        vk::GradeEvent event;
        event.card = (a & 0x7F) + 1;
        const std::size_t at = static_cast<std::size_t>(event.card - 1) * length;
        if (at < bytes.size()) {
            std::string record = bytes.substr(at, length);
            record.resize(length, ' ');
            const vk::CardIdentity identity = vk::cardIdentity(record);
            event.fingerprint = identity.fingerprint ^ ((b & 0x80) ? 1 : 0);
            event.reference = identity.reference;
        } else {
            event.fingerprint = 0x5eed;
            event.reference = "GONE " + std::to_string(event.card);
        }
        // As the program names a pack: its real path, through links.
        std::error_code ignored;
        event.pack = fs::weakly_canonical(other ? otherName : packName, ignored).string();
        event.time = kReviewMoment - 86400 * kDaysAgo[b & 15] - 3600 * (a & 7);
        event.direction =
            (b & 0x10) ? vk::Direction::VerseToReference : vk::Direction::ReferenceToVerse;
        event.grade = (b & 0x20) ? vk::Grade::Correct : vk::Grade::Missed;
        event.kind = (b & 0x40) ? vk::GradeKind::Retest : vk::GradeKind::Drill;
        text += vk::historyLine(event);
    }
    const std::size_t raw = std::min<std::size_t>(in.next(), in.size - in.at);
    text.append(reinterpret_cast<const char*>(in.data + in.at), raw);
    in.at += raw;
    return text;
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

// The keys of a text typed on a UTF-8 terminal: an ASCII character is its byte, any other
// character the key text the decoder makes of it (its code page code, or its own UTF-8).
std::vector<std::string> keyTextsOf(std::string_view text) {
    std::vector<std::string> keys;
    while (!text.empty()) {
        if (static_cast<unsigned char>(text[0]) < 0x80) {
            keys.emplace_back(1, text[0]);
            text.remove_prefix(1);
            continue;
        }
        std::optional<vk::PasteInProgress> paste;
        const vk::KeyDecoding key = vk::decodeKey(text, true, true, {}, paste);
        if (!key.keyText.empty()) keys.push_back(key.keyText);
        text.remove_prefix(std::max<std::size_t>(key.consumed, 1));
    }
    return keys;
}

// Characters of the generated Unicode cards and their neighbours: letters, a vowel sign, a
// virama, a combining accent, a wide character, characters code page 437 has.
const char* const kUnicodeKeys[16] = {
    "\u0418", "\u0431", "\u043e", "\u0433", "\ud558", "\ub098", "\ub2d8", "\u4e16",
    "\u0915", "\u094d", "\u093f", "\u0301", "\u00e9", "\u2014", "\u2019", "\u00df",
};

// Answers to the generated cards, typed whole: their verses, references and first letters.
const char* const kPhrases[8] = {
    "verse 1 second line sixth line\r",
    "REF 1\r",
    "\u0418\u0431\u043e \u0442\u0430\u043a \u0432\u043e\u0437\u043b\u044e\u0431\u0438"
    "\u043b \u0411\u043e\u0433 \u043c\u0438\u0440 2\r",
    "\u0418\u043d 3:2\r",
    "\ud558\ub098\ub2d8\uc774 \uc138\uc0c1\uc744 \uc774\ucc98\ub7fc \u4e16\u754c 3\r",
    "\uc694\ud55c 3:3\r",
    "\u0915\u094d\u092f\u094b\u0902\u0915\u093f \u092a\u0930\u092e\u0947\u0936"
    "\u094d\u0935\u0930 4\r",
    "\u0418\u0442\u0432\u0411\u043c2\uc138\uc774\u4e16",
};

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
        typed("P.PKU\r"),
        typed("P.PKU\r"),
        typed("R.PKU\r"),
        typed("R.PAK\r"),
        typed(kPhrases[0]),
        typed(kPhrases[1]),
        typed(kPhrases[2]),
        typed(kPhrases[4]),
        typed(kPhrases[7]),
        single(vk::key::kRight),
        single(vk::key::kDelete),
        single(vk::key::kHome),
        single(vk::key::kEnd),
        single(vk::key::kTab),
    };
    return keys;
}

enum class Control { None, Burst, Gap, Extended, Raw, UnicodeKey, Phrase, Paste };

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
        case 0x15:
            return Control::UnicodeKey;  // the next byte picks one of kUnicodeKeys
        case 0x16:
            return Control::Phrase;  // the next byte picks one of kPhrases
        case 0x17:
            entry = typed("P.PKU\r");
            return Control::None;
        case 0x18:
            entry = typed("Q.PKU\r");
            return Control::None;
        case 0x19:
            entry = typed("N.PKU\r");
            return Control::None;
        case 0x1A:
            entry = typed("R.PKU\r");
            return Control::None;
        case 0x1C:
            entry = typed("R.PAK\r");
            return Control::None;
        case 0x1D:
            return Control::Paste;  // the next byte picks phrases, pasted as one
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

// Whether every field of a Unicode record the program wrote anew is valid UTF-8 in NFC that
// its field takes.
bool unicodeRecordAllowed(std::string_view record) {
    auto allowed = [](std::string_view field, const vk::unicode::FieldLimits& limits) {
        const std::size_t end = field.find_last_not_of(' ');
        const std::string_view text = field.substr(0, end == std::string_view::npos ? 0 : end + 1);
        return vk::unicode::isNfc(text) && !vk::checkUnicodeField(text, limits);
    };
    if (!allowed(record.substr(0, vk::kUnicodeReferenceBytes), vk::kUnicodeReferenceLimits))
        return false;
    for (int k = 0; k < 6; ++k)
        if (!allowed(record.substr(static_cast<std::size_t>(vk::unicodeLineOffset(k)) + 1,
                                   vk::kUnicodeLineBytes),
                     vk::kUnicodeLineLimits))
            return false;
    return true;
}

// The program only ever writes whole records built by buildRecord or recordOf at record
// boundaries, so for a regular file whose bytes changed from `before` (empty for a new file)
// to `after`:
//  - nothing is cut off: after is at least as long as before;
//  - every record holding a changed or new byte is whole in after and pack-shaped;
//  - a file that grew ends on a record boundary;
//  - every byte past the old end is typed text or space padding: at least 32, and a
//    backslash only at a separator position (card lines refuse it); a new Unicode record
//    holds fields its format allows;
//  - a file that was not pack-shaped is never written into;
//  - a file that was pack-shaped (or new) stays pack-shaped.
void checkWrittenPack(const std::string& before, const std::string& after, vk::PackKind kind) {
    if (before == after) return;
    const auto record = static_cast<std::size_t>(vk::recordLength(kind));
    check(vk::isPackShaped(kind, before), "a file that is not pack-shaped was written into");
    check(after.size() >= before.size(), "a pack was cut short");
    for (std::size_t first = 0; first < after.size(); first += record) {
        const std::size_t end = std::min(after.size(), first + record);
        bool touched = end > before.size();
        for (std::size_t i = first; !touched && i < end; ++i) touched = before[i] != after[i];
        if (!touched) continue;
        check(end - first == record, "a changed record is not whole");
        const std::string_view written = std::string_view(after).substr(first, record);
        check(vk::isPackShaped(kind, written), "a written record has a separator out of place");
        // A record begun past the old end is all new; one that fills out a partial last
        // record keeps the bytes it had.
        if (kind == vk::PackKind::Unicode && first >= before.size())
            check(unicodeRecordAllowed(written),
                  "a new Unicode record holds what its fields refuse");
    }
    if (after.size() > before.size())
        check(after.size() % record == 0, "a pack grew by something other than whole records");
    for (std::size_t i = before.size(); i < after.size(); ++i) {
        const auto c = static_cast<unsigned char>(after[i]);
        check(c >= 32, "a byte past the old end of a pack is a control byte (a hole?)");
        check(c != vk::kLineSeparator || isSeparatorPosition(i, kind),
              "a backslash was typed into a card line");
    }
    check(vk::isPackShaped(kind, after), "a pack-shaped file lost its shape");
}

// The program appends whole grade lines (the header first into an empty file) and never
// rewrites what was there: after a torn last line a line break first.
void checkHistory(const std::string& before, const std::string& after) {
    check(after.size() >= before.size() && after.compare(0, before.size(), before) == 0,
          "the history was changed, not appended to");
    std::string_view added = std::string_view(after).substr(before.size());
    if (!before.empty() && before.back() != '\n' && !added.empty()) {
        check(added.front() == '\n', "a grade was appended to a torn line");
        added.remove_prefix(1);
    }
    while (!added.empty()) {
        const std::size_t end = added.find('\n');
        check(end != std::string_view::npos, "a grade line was left without its end");
        const std::string_view line = added.substr(0, end);
        check(vk::parseHistoryLine(line).has_value() || vk::isHistoryHeader(line),
              "a line the program wrote is no grade");
        added.remove_prefix(end + 1);
    }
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
        checkWrittenPack(wasRegular ? was->second.bytes : kNothing, now.bytes, kindOfName(name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Each input runs in a folder of its own, removed after it: what libFuzzer writes (a
    // crash, a time-out) goes where the run was started unless told otherwise.
    bool prefixed = false;
    for (int i = 1; i < *argc; ++i)
        prefixed = prefixed || std::string_view((*argv)[i]).starts_with("-artifact_prefix=");
    if (!prefixed) {
        static std::vector<char*> arguments(*argv, *argv + *argc);
        static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
        arguments.insert(arguments.begin() + 1, prefix.data());
        arguments.push_back(nullptr);
        *argc += 1;
        *argv = arguments.data();
    }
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
    const std::uint8_t runByte = in.next();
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

        constexpr vk::AnswerMode kModes[4] = {vk::AnswerMode::Spoken, vk::AnswerMode::Typed,
                                              vk::AnswerMode::FirstLetters, vk::AnswerMode::Spoken};
        s.app.answerMode = kModes[runByte & 3];
        if (runByte & 4) {
            constexpr std::size_t kNewCards[4] = {vk::review::kNewCardsPerDay, 0, 1, 3};
            s.app.review = vk::review::DailyReviewRequest{kNewCards[(runByte >> 3) & 3],
                                                          s.historyPath.string(), kReviewMoment};
        }
        const vk::PackKind kind = (runByte & 32) ? vk::PackKind::Unicode : vk::PackKind::Classic;
        const vk::PackKind otherKind =
            kind == vk::PackKind::Unicode ? vk::PackKind::Classic : vk::PackKind::Unicode;

        // Tails are measured in classic records: four times as many bytes make as many
        // Unicode records.
        const std::string bytes =
            packBytes(in, kind, kGeneratedCards[folderByte >> 4],
                      kind == vk::PackKind::Unicode ? tailLength * 4 : tailLength, tailGiven,
                      (folderByte & 8) != 0);
        placeFiles(folderByte & 7, bytes, kind);
        // The other kind's pack: copies of the first cards (the same cards to the review)
        // and cards of its own.
        std::string otherName, otherBytes;
        if (runByte & 64) {
            otherName = kind == vk::PackKind::Unicode ? "R.PAK" : "R.PKU";
            otherBytes = packOf(otherKind, 6);
            writeBytes(otherName, otherBytes);
        }
        std::string historyBefore;
        if (runByte & 128) {
            const bool linked = in.more() && (in.data[in.at] & 128);
            const std::string packName = (folderByte & 7) == 6
                                             ? (kind == vk::PackKind::Unicode ? "p.pku" : "p.pak")
                                             : (kind == vk::PackKind::Unicode ? "P.PKU" : "P.PAK");
            historyBefore =
                historyBytes(in, packName, bytes, kind, otherName, otherBytes, otherKind);
            const fs::path folder = s.historyPath.parent_path();
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::owner_all);
            if (linked) {
                // The name a link the reader follows and the writer refuses.
                writeBytes((folder / "kept.tsv").string(), historyBefore);
                fs::create_symlink("kept.tsv", s.historyPath);
            } else {
                writeBytes(s.historyPath.string(), historyBefore);
            }
        }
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
                case Control::UnicodeKey:
                    entry = typed(kUnicodeKeys[in.next() % 16]);
                    break;
                case Control::Phrase:
                    entry = typed(kPhrases[in.next() % 8]);
                    break;
                case Control::Paste: {
                    // A paste of one to four phrases, a line break between them, as a
                    // terminal in bracketed paste mode delivers it.
                    const std::uint8_t pick = in.next();
                    std::string text;
                    for (int i = 0; i <= pick / 64; ++i)
                        text += (i ? "\n" : "") + std::string(kPhrases[(pick + i) % 8]);
                    std::optional<vk::PasteInProgress> paste;
                    const std::string framed = "\x1b[200~" + text + "\x1b[201~";
                    entry = single(vk::decodeKey(framed, true, true, {}, paste).keyText);
                    break;
                }
                case Control::None:
                    break;
            }
            if (!entry.typed) {
                queue(entry.text, false);
                continue;
            }
            const std::vector<std::string> texts = keyTextsOf(entry.text);
            for (std::size_t i = 0; i < texts.size(); ++i) queue(texts[i], i > 0);
        }

        s.start();
        s.settle();

        // The virtual clock moves only while the program waits; each key may start a
        // pause, a tone or a slow printout of a few seconds at most, never more.
        check(s.clock.time - start <= (at - start) + kPerKey * keys + kSlack,
              "the virtual clock ran far past the script (a livelock in timed waits?)");

        // The program now waits for a key that never comes (or has ended): nothing
        // changes the folder while it is looked at.
        // VK_FUZZ_SHOW=1: the screen the script left, to see where a seed leads.
        if (std::getenv("VK_FUZZ_SHOW")) std::fprintf(stderr, "%s", s.screenText().c_str());
        checkFolder(before, listFolder());
        std::error_code absent;
        if (fs::is_regular_file(fs::symlink_status(s.historyPath, absent)))
            checkHistory(historyBefore, readWhole(s.historyPath));
    }  // the script ends, the program leaves, the folder is removed
    gDeadline.store(0);
    return 0;
}
