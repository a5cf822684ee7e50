#include "packtool/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/unicode_record.h"
#include "text/cp437.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::packtool {
namespace {

TEST(PlainText, FindsWhatNoRecordHoldsAsItIs) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const bool plain = b >= 0x20 && b != 0x7F && b != '\\';
        // Alone, and at each place of a run of eight and of a longer text.
        for (const std::size_t length : {std::size_t{1}, std::size_t{8}, std::size_t{21}}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = static_cast<char>(byte);
                EXPECT_EQ(isPlainText(text, false), plain) << b << " at " << at;
                EXPECT_EQ(isPlainText(text, true), plain && b < 0x80) << b << " at " << at;
                std::string padding(length, ' ');
                padding[at] = static_cast<char>(byte);
                EXPECT_EQ(isPadding(padding), b == ' ') << b << " at " << at;
            }
        }
    }
    EXPECT_TRUE(isPadding(""));
}

// What makes a code page character plain in a Unicode text too: in NFC beside any other,
// one column wide, and allowed in a field. Checked for every one of them, and every pair.
TEST(PlainText, TheCodePagesCharactersAreThoseAUnicodeFieldHoldsAsTheyAre) {
    std::vector<std::string> plain;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const char32_t code = cp437::toUnicode(byte);
        const bool printable = b >= 0x20 && b != 0x7F && b != '\\';
        SCOPED_TRACE(b);
        if (b == 0) {
            EXPECT_EQ(plainByteOf(code), std::optional<unsigned char>(' '));  // shown as a space
            continue;
        }
        EXPECT_EQ(plainByteOf(code), printable ? std::optional(byte) : std::nullopt);
        if (!printable) continue;
        std::string character;
        utf8::append(character, code);
        EXPECT_EQ(unicode::columnWidth(character), 1);
        EXPECT_FALSE(unicode::checkField(character, kUnicodeLineLimits).has_value());
        char utf8[3];
        const char* end = writeUtf8Of(std::string(1, static_cast<char>(byte)), utf8);
        EXPECT_EQ(std::string(static_cast<const char*>(utf8), end), character);
        char back = 0;
        EXPECT_EQ(plainBytesInto(character, &back, 1), std::optional<std::size_t>(1));
        EXPECT_EQ(back, static_cast<char>(byte));
        EXPECT_EQ(plainLengthOf(character + character), std::optional<std::size_t>(2));
        plain.push_back(character);
    }
    for (const std::string& first : plain)
        for (const std::string& second : plain)
            ASSERT_EQ(unicode::toNfc(first + second), first + second) << first << second;
    EXPECT_EQ(plainByteOf(U'\u0301'), std::nullopt);  // a mark: NFC depends on its company
    char room[4];
    EXPECT_EQ(plainBytesInto("caf\xC3", room, 4), std::nullopt);     // cut short
    EXPECT_EQ(plainBytesInto("caf\u00e9!", room, 4), std::nullopt);  // no room
    EXPECT_EQ(unpaddedLength("caf\u00e9 " + std::string(20, ' ')), 5u);
    EXPECT_EQ(unpaddedLength(std::string(17, ' ')), 0u);
}

}  // namespace
}  // namespace vk::packtool
