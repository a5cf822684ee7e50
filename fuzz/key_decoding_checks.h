#pragma once
// What every decoding of terminal bytes promises, whatever the bytes and the terminal's key
// strings: shared by the fuzz targets of the key decoder.
#include <algorithm>
#include <cstddef>
#include <optional>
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
    if (key::isPaste(k)) {
        // Text alone, no more than a paste holds: whole UTF-8 characters (ASCII unless the
        // terminal sends UTF-8), none of them a control.
        const std::string_view text = key::pastedText(k);
        check(!text.empty() && text.size() <= kMaxPastedBytes);
        for (std::size_t i = 0; i < text.size();) {
            const utf8::Decoded c = utf8::decodeNext(text.substr(i));
            check(c.status == utf8::Status::Complete && (utf8 || c.codePoint < 0x80));
            check(c.codePoint >= 0x20 && c.codePoint != 0x7F &&
                  (c.codePoint < 0x80 || c.codePoint >= 0xA0));
            i += c.length;
        }
        return;
    }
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
// every other chunk with the line gone quiet after it, the last always; a paste under way is
// carried from one call to the next.
inline void decodeInChunks(std::string_view all, bool utf8, std::size_t chunkLength,
                           const std::vector<TerminalKey>& keys) {
    std::string buffer;
    std::optional<PasteInProgress> paste;
    std::size_t fed = 0;
    bool paused = false;
    while (fed < all.size() || !buffer.empty() || paste) {
        const std::size_t n = std::min(chunkLength, all.size() - fed);
        buffer.append(all.substr(fed, n));
        fed += n;
        if (fed == all.size()) paused = true;
        for (;;) {
            const std::optional<PasteInProgress> before = paste;
            const KeyDecoding d = decodeKey(buffer, paused, utf8, keys, paste);
            if (d.needMore) {
                check(!paused && d.consumed == 0 && d.keyText.empty() &&
                      before.has_value() == paste.has_value());
                break;
            }
            if (buffer.empty()) {
                // Nothing to read: only an open paste has something to give, its end.
                check(d.consumed == 0 && !paste);
                if (!before) check(d.keyText.empty());
                validKeyText(d.keyText, utf8);
                break;
            }
            check(d.consumed >= 1 && d.consumed <= buffer.size());
            validKeyText(d.keyText, utf8);
            if (!paused) {
                // Taken before the pause: the bytes still to come cannot change it.
                const std::string rest = buffer + std::string(all.substr(fed));
                std::optional<PasteInProgress> again = before;
                check(sameDecoding(d, decodeKey(rest, true, utf8, keys, again)));
                check(again.has_value() == paste.has_value());
            }
            buffer.erase(0, d.consumed);
        }
        paused = !paused || fed == all.size();
    }
}

// One decoding from no paste under way.
inline KeyDecoding decodeFresh(std::string_view input, bool paused, bool utf8,
                               const std::vector<TerminalKey>& keys) {
    std::optional<PasteInProgress> paste;
    return decodeKey(input, paused, utf8, keys, paste);
}

}  // namespace vk::fuzz
