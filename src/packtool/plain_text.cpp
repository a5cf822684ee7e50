#include "packtool/plain_text.h"

#include <array>

#include "text/cp437.h"
#include "text/utf8.h"

namespace vk::packtool {
namespace {

bool isPlainByte(unsigned char byte) {
    return byte >= 0x20 && byte != 0x7F && byte != static_cast<unsigned char>(kLineSeparator);
}

// The letters and signs of Latin and Greek that the code page holds, by code point: most of
// its characters past ASCII, looked up without a hash.
constexpr char32_t kNearCodePoints = 0x400;

struct Utf8Of {
    char bytes[3];
    unsigned char length;
};

struct Tables {
    std::array<unsigned char, kNearCodePoints> byteOfCode{};  // 0: not plain
    std::array<Utf8Of, 256> utf8OfByte{};
};

const Tables& tables() {
    static const Tables made = [] {
        Tables t;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<std::uint8_t>(b);
            const char32_t code = cp437::toUnicode(byte);
            std::string utf8;
            utf8::append(utf8, code);
            t.utf8OfByte[b].length = static_cast<unsigned char>(utf8.size());
            utf8.resize(sizeof t.utf8OfByte[b].bytes, ' ');
            utf8.copy(t.utf8OfByte[b].bytes, sizeof t.utf8OfByte[b].bytes);
            if (isPlainByte(byte) && code < kNearCodePoints) t.byteOfCode[code] = byte;
        }
        return t;
    }();
    return made;
}

}  // namespace

std::size_t unpaddedLength(std::string_view field) {
    std::size_t end = field.size();
    while (end >= 8 && plain_text::wordAt(field.data() + end - 8) == plain_text::kOnes * ' ')
        end -= 8;
    while (end > 0 && field[end - 1] == ' ') --end;
    return end;
}

std::optional<unsigned char> plainByteOf(char32_t code) {
    if (code < 0x80) {
        const auto byte = static_cast<unsigned char>(code);
        return isPlainByte(byte) ? std::optional(byte) : std::nullopt;
    }
    if (code < kNearCodePoints) {
        const unsigned char byte = tables().byteOfCode[code];
        return byte != 0 ? std::optional(byte) : std::nullopt;
    }
    const auto byte = cp437::fromUnicode(code);
    return byte && isPlainByte(*byte) ? std::optional<unsigned char>(*byte) : std::nullopt;
}

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Hands each plain character's byte to `take`; false at the first that is not plain. The
// characters of two bytes, where the code page's letters are, are read here; others by the
// one decoder.
template <typename Take>
bool eachPlainByte(std::string_view utf8, Take take) {
    const Tables& t = tables();
    for (std::size_t at = 0; at < utf8.size();) {
        const auto first = static_cast<unsigned char>(utf8[at]);
        if (first < 0x80) {
            if (!isPlainByte(first)) return false;
            take(first);
            ++at;
            continue;
        }
        if (first >= 0xC2 && first <= 0xDF && at + 1 < utf8.size() &&
            isContinuation(static_cast<unsigned char>(utf8[at + 1]))) {
            const char32_t code =
                (char32_t{first} & 0x1F) << 6 | (static_cast<unsigned char>(utf8[at + 1]) & 0x3F);
            const unsigned char byte = code < kNearCodePoints ? t.byteOfCode[code] : 0;
            if (byte == 0) return false;
            take(byte);
            at += 2;
            continue;
        }
        const utf8::Decoded d = utf8::decodeNext(utf8.substr(at));
        const auto byte =
            d.status == utf8::Status::Complete ? plainByteOf(d.codePoint) : std::nullopt;
        if (!byte) return false;
        take(*byte);
        at += d.length;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> plainBytesInto(std::string_view utf8, char* out, std::size_t room) {
    std::size_t written = 0;
    const bool plain = eachPlainByte(utf8, [&](unsigned char byte) {
        if (written < room) out[written] = static_cast<char>(byte);
        ++written;
    });
    if (!plain || written > room) return std::nullopt;
    return written;
}

std::optional<std::size_t> plainLengthOf(std::string_view utf8) {
    std::size_t length = 0;
    if (!eachPlainByte(utf8, [&length](unsigned char) { ++length; })) return std::nullopt;
    return length;
}

char* writeUtf8Of(std::string_view codePage, char* out) {
    const Tables& t = tables();
    // Three bytes each time, whatever the character's length: no branch to mispredict on a
    // text where letters past ASCII come and go.
    for (const char c : codePage) {
        const Utf8Of& utf8 = t.utf8OfByte[static_cast<unsigned char>(c)];
        std::memcpy(out, utf8.bytes, sizeof utf8.bytes);
        out += utf8.length;
    }
    return out;
}

}  // namespace vk::packtool
