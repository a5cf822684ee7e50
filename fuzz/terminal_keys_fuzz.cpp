// The key decoder helped by a terminal description's key strings, both from the input: a
// table as terminfo could give one (strings without NUL; those the console takes begin with
// Esc, others it would never pass on) and bytes fed in chunks as the terminal backend feeds
// them. Every promise of the decoder holds with any table; a key string that begins with Esc
// is decoded whole as the first entry of the table that has it, and never cut short by the
// bytes after it; and entries that do not begin with Esc, are Esc alone or begin with a
// paste's start marker change nothing.
//
// Input: byte 0 bit 0 UTF-8, bits 1-4 the chunk length less one; byte 1 how many entries
// (up to 31); each entry a byte (bits 0-4 its key text of kKeyTexts; bit 5 not made to begin
// with Esc; bits 6-7 unused), a length byte (up to 15) and its bytes; then the terminal's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "key_decoding_checks.h"

namespace {

using vk::fuzz::check;

// The key texts of the terminfo capabilities the console reads.
const std::string kKeyTexts[] = {
    vk::key::functionKey(1),
    vk::key::functionKey(2),
    vk::key::functionKey(3),
    vk::key::functionKey(4),
    vk::key::functionKey(5),
    vk::key::functionKey(6),
    vk::key::functionKey(7),
    vk::key::functionKey(8),
    vk::key::functionKey(9),
    vk::key::functionKey(10),
    vk::key::kF11,
    vk::key::kF12,
    vk::key::kUp,
    vk::key::kDown,
    vk::key::kLeft,
    vk::key::kRight,
    vk::key::kHome,
    vk::key::kEnd,
    vk::key::kPgUp,
    vk::key::kPgDn,
    vk::key::kInsert,
    vk::key::kDelete,
    vk::key::kShiftTab,
    vk::key::kCentre,
    vk::key::kEnter,
};
constexpr std::size_t kKeyTextCount = sizeof kKeyTexts / sizeof kKeyTexts[0];

bool used(const vk::TerminalKey& k) {
    return k.sequence.size() >= 2 && k.sequence[0] == '\x1b' &&
           !k.sequence.starts_with("\x1b[200~");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool utf8 = (data[0] & 1) != 0;
    const std::size_t chunkLength = 1 + (data[0] >> 1) % 16;
    std::string_view in(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<vk::TerminalKey> table;
    for (int n = data[1] & 31; n > 0 && in.size() >= 2; --n) {
        const auto how = static_cast<unsigned char>(in[0]);
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(in[1]) & 15, in.size() - 2);
        std::string sequence;
        for (char c : in.substr(2, length))
            if (c != '\0') sequence += c;  // a terminfo string ends at its first NUL
        in.remove_prefix(2 + length);
        if (!(how & 0x20) && (sequence.empty() || sequence[0] != '\x1b'))
            sequence.insert(sequence.begin(), '\x1b');
        table.push_back({sequence, kKeyTexts[(how & 31) % kKeyTextCount]});
    }

    vk::fuzz::decodeInChunks(in, utf8, chunkLength, table);

    std::vector<vk::TerminalKey> usedOnly;
    for (const vk::TerminalKey& k : table)
        if (used(k)) usedOnly.push_back(k);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const vk::TerminalKey& k = table[i];
        if (!used(k)) continue;
        std::size_t first = 0;
        while (table[first].sequence != k.sequence) ++first;
        const vk::KeyDecoding alone = vk::fuzz::decodeFresh(k.sequence, true, utf8, table);
        check(alone.consumed == k.sequence.size() && alone.keyText == table[first].keyText);
        // Followed by anything, the key string is taken whole, or a longer one that starts
        // with it.
        const std::string followed = k.sequence + std::string(in);
        check(vk::fuzz::decodeFresh(followed, true, utf8, table).consumed >= k.sequence.size());
    }
    // What the decoder never uses makes no difference.
    for (const bool paused : {true, false})
        check(vk::fuzz::sameDecoding(vk::fuzz::decodeFresh(in, paused, utf8, table),
                                     vk::fuzz::decodeFresh(in, paused, utf8, usedOnly)));
    return 0;
}
