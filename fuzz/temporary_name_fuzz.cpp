// The temporary file's name of a safe write (platform/safe_file): for any name and any limit
// of a file system's names, the pattern fits the limit whenever it is given, always exists
// when the name and the pattern's fixed part fit, keeps whole UTF-8 characters of the name, is
// hidden and never a pack's or the name's own; every name mkostemp can make of it is told as
// the name's temporary file, and nothing else of the folder is (the name itself, another
// name's temporary file, the pattern with other letters).
//
// Input: byte 0 the limit (kLimits, or the byte itself); byte 1 which letters mkostemp puts
// in; then the name (a "/" made "_": a name has no folder), and after a NUL another name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/safe_file.h"
#include "records/unicode_record.h"
#include "text/unicode_text.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr std::size_t kRandomLetters = 6;
constexpr std::size_t kShortenedFixed = 1 + 1 + 8 + 1 + kRandomLetters;  // ".", "~", hash, "."
constexpr std::size_t kLimits[4] = {255, 143, 18, 17};
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string cleaned(std::string_view text) {
    std::string name(text);
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t nameMax = data[0] < 4 ? kLimits[data[0]] : data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t cut = std::min(rest.find('\0'), rest.size());
    const std::string name = cleaned(rest.substr(0, cut));
    const std::string other = cleaned(rest.substr(std::min(cut + 1, rest.size())));

    const std::string pattern = vk::temporaryNamePattern(name, nameMax);
    if (pattern.empty()) {
        // Nothing fits only where not even the shortened form's fixed part does.
        check(name.size() + 1 + kRandomLetters + 1 > nameMax && nameMax <= kShortenedFixed);
        return 0;
    }
    check(pattern.size() <= nameMax);
    check(pattern.front() == '.' && pattern.ends_with(".XXXXXX"));
    check(pattern.find('/') == std::string::npos && pattern.find('\0') == std::string::npos);
    // The name whole when it fits, else its longest prefix of whole characters that leaves
    // room for "~" and the hash of the whole name.
    const std::string_view kept(pattern.data() + 1, pattern.size() - 1 - 7);
    const bool shortened = name.size() + 1 + 1 + kRandomLetters > nameMax;
    if (shortened) {
        const std::string_view prefix = kept.substr(0, kept.size() - 9);
        check(kept[prefix.size()] == '~' && name.starts_with(prefix) &&
              prefix.size() < name.size());
        check(std::all_of(kept.end() - 8, kept.end(),
                          [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
        // As long as fits, but never half a character: the first byte left out begins one,
        // and what more would fit are its continuation bytes.
        auto continuation = [&name](std::size_t i) {
            return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80;
        };
        const std::size_t room = nameMax - kShortenedFixed;
        check(prefix.size() <= room && (prefix.empty() || !continuation(prefix.size())));
        for (std::size_t i = prefix.size() + 1; i <= room && i < name.size(); ++i)
            check(continuation(i));
        if (vk::unicode::isValidUtf8(name)) check(vk::unicode::isValidUtf8(prefix));
    } else {
        check(kept == name);
    }

    std::string made = pattern;
    for (std::size_t k = 0; k < kRandomLetters; ++k)
        made[made.size() - kRandomLetters + k] = kLetters[(data[1] * 7 + k * 13) % 62];
    check(vk::isTemporaryNameOf(made, name, nameMax));
    // Never what the listings show as a pack, nor the name itself.
    check(!vk::packKindOf(made).has_value());
    check(!vk::isTemporaryNameOf(name, name, nameMax));
    std::string wrong = made;
    wrong[wrong.size() - 1] = '-';
    check(!vk::isTemporaryNameOf(wrong, name, nameMax));
    // Another name's temporary file is not this one's (shortened names may share a prefix
    // and differ only by their hash, which no input is made to match).
    const std::string otherPattern = vk::temporaryNamePattern(other, nameMax);
    if (other != name && !shortened && !otherPattern.empty() &&
        other.size() + 1 + 1 + kRandomLetters <= nameMax) {
        std::string otherMade = otherPattern;
        otherMade.replace(otherMade.size() - kRandomLetters, kRandomLetters, "abcdef");
        check(!vk::isTemporaryNameOf(otherMade, name, nameMax));
    }
    return 0;
}
