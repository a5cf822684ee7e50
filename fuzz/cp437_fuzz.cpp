// The code page conversions both ways: any bytes to UTF-8 and back, any UTF-8 to bytes, held
// against the one UTF-8 decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/cp437.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Code page bytes to UTF-8 are always valid UTF-8, and every byte but NUL (shown as a
    // blank) and the no-break space comes back as itself.
    const std::string utf8 = vk::cp437::toUtf8(bytes);
    check(vk::unicode::isValidUtf8(utf8));
    const std::string back = vk::cp437::fromUtf8(utf8);
    check(back.size() == bytes.size());
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) check(static_cast<unsigned char>(back[i]) == data[i]);
    }
    // Any UTF-8 (or not) to code page bytes: one byte per character the decoder reads, one '?'
    // per byte it refuses. ASCII comes through as itself, and a character with a code page form
    // comes back from it.
    const std::string cp = vk::cp437::fromUtf8(bytes);
    std::size_t k = 0;
    for (std::size_t i = 0; i < size; ++k) {
        const vk::utf8::Decoded next = vk::utf8::decodeNext(bytes.substr(i));
        check(next.length >= 1 && i + next.length <= size);
        i += next.length;
        check(k < cp.size());
        const auto code = static_cast<unsigned char>(cp[k]);
        if (next.status != vk::utf8::Status::Complete) {
            check(next.length == 1 && code == '?');
        } else if (next.codePoint < 0x80) {
            check(code == next.codePoint);
        } else if (code != '?') {
            check(vk::cp437::toUnicode(code) == next.codePoint);
        }
    }
    check(k == cp.size());
    for (unsigned char b : bytes) (void)vk::cp437::fromUnicode(b);
    return 0;
}
