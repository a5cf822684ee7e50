// The code page conversions both ways: any bytes to UTF-8 and back, any UTF-8 to bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80         ? 1
                        : (b >> 5) == 6  ? 2
                        : (b >> 4) == 14 ? 3
                        : (b >> 3) == 30 ? 4
                                         : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Code page bytes to UTF-8 are always valid UTF-8, and every byte but NUL (shown as a
    // blank) and the no-break space comes back as itself.
    const std::string utf8 = vk::cp437::toUtf8(bytes);
    check(validUtf8(utf8));
    const std::string back = vk::cp437::fromUtf8(utf8);
    check(back.size() == bytes.size());
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) check(static_cast<unsigned char>(back[i]) == data[i]);
    }
    // Any UTF-8 (or not) to code page bytes: one byte per character, never a crash.
    const std::string cp = vk::cp437::fromUtf8(bytes);
    check(cp.size() <= bytes.size());
    for (unsigned char b : bytes) (void)vk::cp437::fromUnicode(b);
    return 0;
}
