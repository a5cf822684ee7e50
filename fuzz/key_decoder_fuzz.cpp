// Feeds arbitrary bytes to the key decoder the way the terminal backend does: in chunks, sometimes
// with the line gone quiet after one, and traps on any broken promise.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/key_decoder.h"
#include "formats/key_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool sameDecoding(const vk::KeyDecoding& a, const vk::KeyDecoding& b) {
    return a.consumed == b.consumed && a.keyText == b.keyText && a.needMore == b.needMore;
}

void validKeyText(const std::string& k, bool utf8) {
    if (k.empty() || vk::key::isExtended(k)) return;
    if (vk::key::isPaste(k)) {
        // Text alone, no more than a paste holds: whole UTF-8 characters (ASCII unless the
        // terminal sends UTF-8), none of them a control.
        const std::string_view text = vk::key::pastedText(k);
        check(!text.empty() && text.size() <= vk::kMaxPastedBytes);
        for (std::size_t i = 0; i < text.size();) {
            const vk::utf8::Decoded c = vk::utf8::decodeNext(text.substr(i));
            check(c.status == vk::utf8::Status::Complete && (utf8 || c.codePoint < 0x80));
            check(c.codePoint >= 0x20 && c.codePoint != 0x7F &&
                  (c.codePoint < 0x80 || c.codePoint >= 0xA0));
            i += c.length;
        }
        return;
    }
    if (vk::key::isUnicodeText(k)) {
        // One whole character, above the C1 controls, that the code page has no key for.
        const vk::utf8::Decoded c = vk::utf8::decodeNext(k);
        check(utf8 && c.status == vk::utf8::Status::Complete && c.length == k.size() &&
              c.codePoint >= 0xA0);
        const auto code = vk::cp437::fromUnicode(c.codePoint);
        check(!code || *code < 0x20 || *code == 0x7F);
        return;
    }
    check(k.size() == 1 && k[0] != '\0' && k[0] != '\n' && k[0] != '\x7f');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<vk::TerminalKey> keys = {
        {"\x1b[[A", vk::key::kF1}, {"\x1b[99z", vk::key::functionKey(5)}, {"\x7f", vk::key::kF12}};
    // The first byte chooses the character set and the chunk lengths.
    const bool utf8 = (data[0] & 1) != 0;
    const std::size_t chunkLength = 1 + (data[0] >> 1) % 16;
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string buffer;
    std::optional<vk::PasteInProgress> paste;  // carried from one call to the next
    std::size_t fed = 0;
    bool paused = false;
    while (fed < all.size() || !buffer.empty() || paste) {
        const std::size_t n = std::min(chunkLength, all.size() - fed);
        buffer.append(all.substr(fed, n));
        fed += n;
        if (fed == all.size()) paused = true;
        for (;;) {
            const std::optional<vk::PasteInProgress> before = paste;
            const vk::KeyDecoding d = vk::decodeKey(buffer, paused, utf8, keys, paste);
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
                std::optional<vk::PasteInProgress> again = before;
                check(sameDecoding(d, vk::decodeKey(rest, true, utf8, keys, again)));
                check(again.has_value() == paste.has_value());
            }
            buffer.erase(0, d.consumed);
        }
        // Every other chunk the line goes quiet before the next one arrives.
        paused = !paused || fed == all.size();
    }
    return 0;
}
