#pragma once
// What every decoding of terminal bytes promises, whatever the bytes and the terminal's key
// strings: shared by the fuzz targets of the key decoder.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/key_decoder.h"
#include "formats/key_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace vk::fuzz {

inline void check(bool ok) {
    if (!ok) __builtin_trap();
}

inline bool sameDecoding(const KeyDecoding& a, const KeyDecoding& b) {
    return a.consumed == b.consumed && a.keyText == b.keyText && a.needMore == b.needMore;
}

inline void validKeyText(const std::string& k, bool utf8) {
    if (k.empty() || key::isExtended(k)) return;
    if (key::isUnicodeText(k)) {
        // One whole character, above the C1 controls, that the code page has no key for.
        const utf8::Decoded c = utf8::decodeNext(k);
        check(utf8 && c.status == utf8::Status::Complete && c.length == k.size() &&
              c.codePoint >= 0xA0);
        const auto code = cp437::fromUnicode(c.codePoint);
        check(!code || *code < 0x20 || *code == 0x7F);
        return;
    }
    check(k.size() == 1 && k[0] != '\0' && k[0] != '\n' && k[0] != '\x7f');
}

// Feeds `all` to the decoder the way the terminal backend does: in chunks of `chunkLength`,
// every other chunk with the line gone quiet after it, the last always.
inline void decodeInChunks(std::string_view all, bool utf8, std::size_t chunkLength,
                           const std::vector<TerminalKey>& keys) {
    std::string buffer;
    std::size_t fed = 0;
    bool paused = false;
    while (fed < all.size() || !buffer.empty()) {
        const std::size_t n = std::min(chunkLength, all.size() - fed);
        buffer.append(all.substr(fed, n));
        fed += n;
        if (fed == all.size()) paused = true;
        for (;;) {
            const KeyDecoding d = decodeKey(buffer, paused, utf8, keys);
            if (buffer.empty()) {
                check(d.consumed == 0 && !d.needMore && d.keyText.empty());
                break;
            }
            if (d.needMore) {
                check(!paused && d.consumed == 0 && d.keyText.empty());
                break;
            }
            check(d.consumed >= 1 && d.consumed <= buffer.size());
            validKeyText(d.keyText, utf8);
            if (!paused) {
                // Taken before the pause: the bytes still to come cannot change it.
                const std::string rest = buffer + std::string(all.substr(fed));
                check(sameDecoding(d, decodeKey(rest, true, utf8, keys)));
            }
            buffer.erase(0, d.consumed);
        }
        paused = !paused || fed == all.size();
    }
}

}  // namespace vk::fuzz
