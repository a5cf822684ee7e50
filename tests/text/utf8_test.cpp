/*
 * Checks UTF-8 decoding and encoding at the byte level, then the conversion to code page 437 that
 * has to treat broken input the same way. Whole texts go through decodeAll, which calls decodeNext
 * until the bytes run out, while the partial decoder is tried on single prefixes. Encoded code
 * points are decoded again to show that the two directions agree. Failures print bytes and code
 * points in hexadecimal, since much of the input is not printable text.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "text/cp437.h"

namespace vk {
namespace {

using namespace std::string_literals;

std::string escaped(std::string_view bytes) {
    std::string out;
    // The bytes are taken as unsigned so that 0xC3 prints as C3; a negative char would widen to an
    // int and print as FFFFFFC3.
    for (unsigned char b : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        out += hex;
    }
    return out;
}

// Code points as "41 FFFD 74" so that a failure shows which one went wrong.
std::string describe(std::u32string_view codePoints) {
    std::string out;
    for (char32_t c : codePoints) {
        // Twelve bytes hold the longest result: a space, eight hexadecimal digits and the
        // terminating NUL.
        char hex[12];
        std::snprintf(hex, sizeof hex, "%s%X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += hex;
    }
    return out;
}

// A whole text read through decodeNext, a replacement for every byte it refuses.
std::u32string decodeAll(std::string_view bytes) {
    std::u32string out;
    while (!bytes.empty()) {
        const utf8::Decoded next = utf8::decodeNext(bytes);
        EXPECT_TRUE(next.status == utf8::Status::Complete ||
                    (next.length == 1 && next.codePoint == utf8::kReplacement))
            << escaped(bytes);
        // A length of zero would loop forever, and one past the end would make remove_prefix
        // undefined, so either ends the loop with a failure.
        if (next.length == 0 || next.length > bytes.size()) {
            ADD_FAILURE() << "no progress at " << escaped(bytes);
            break;
        }
        out += next.codePoint;
        bytes.remove_prefix(next.length);
    }
    return out;
}

constexpr char32_t R = utf8::kReplacement;

TEST(Utf8, DecodesShortestFormsAndRefusesEveryOtherByteOnItsOwn) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string codePoints;
    };
    // A refused lead takes only itself away, and decoding resumes at the very next byte: E2 C3 A9
    // gives one replacement and then U+00E9. The s suffix keeps the NUL inside its text, and some
    // literals are split because a hexadecimal escape would otherwise swallow a following letter
    // such as "a".
    const std::vector<Case> cases = {
        {"ASCII, NUL and DEL", "A\0\x7F"s, U"A\0\x7F"s},
        {"two bytes", "\xC2\x80\xC3\xA9\xDF\xBF", U"\u0080\u00E9\u07FF"},
        {"three bytes", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF", U"\u0800\u20AC\uFFFF"},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\uD7FF\uE000"},
        {"four bytes", "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         U"\U00010000\U0001F600\U0010FFFF"},
        {"overlong two bytes", "\xC0\x80\xC0\xAF\xC1\xBF", {R, R, R, R, R, R}},
        {"overlong three bytes", "\xE0\x80\xAF\xE0\x9F\xBF", {R, R, R, R, R, R}},
        {"overlong four bytes", "\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF", {R, R, R, R, R, R, R, R}},
        {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", {R, R, R, R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"leads past F4", "\xF5\x80\x80\x80\xF7\xBF\xBF\xBF", {R, R, R, R, R, R, R, R}},
        {"bytes that never start a character",
         "\xC0\xC1\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF", std::u32string(13, R)},
        {"lone continuation bytes",
         "\x80"
         "a\xBF\xBF"
         "b",
         {R, U'a', R, R, U'b'}},
        {"Latin-1, not UTF-8", "\xE9t\xE9", {R, U't', R}},
        {"cut short by ASCII",
         "\xC3 \xE2\x82x\xF0\x9F\x98"
         "A",
         {R, U' ', R, R, U'x', R, R, R, U'A'}},
        {"cut short by a lead",
         "\xE2\xC3\xA9\xF0\x9F\xF0\x9F\x98\x80",
         {R, U'\u00E9', R, R, U'\U0001F600'}},
        {"cut short at the end, two bytes", "x\xC3", {U'x', R}},
        {"cut short at the end, three bytes", "x\xE2\x82", {U'x', R, R}},
        {"cut short at the end, four bytes", "x\xF0\x9F\x98", {U'x', R, R, R}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(decodeAll(c.bytes)), describe(c.codePoints))
            << c.what << ": " << escaped(c.bytes);
    }
}

// A reader of a stream in pieces waits only while the bytes so far can still become a character.
TEST(Utf8, APartialReadWaitsOnlyForACharacterThatCanStillComplete) {
    struct Case {
        std::string bytes;
        utf8::Status status;
        std::size_t length;
        char32_t codePoint;
    };
    using enum utf8::Status;
    // Truncated reports all the bytes held so far as its length, Invalid only the one to drop. E2
    // 82 can still become a character, so its length is 2; E0 80 cannot, as the byte after E0 must
    // be at least A0, so its length is 1.
    const std::vector<Case> cases = {
        {"\xC3", Truncated, 1, R},
        {"\xE2\x82", Truncated, 2, R},
        {"\xF0\x9F\x98", Truncated, 3, R},
        {"\xF4\x8F", Truncated, 2, R},
        {"\xE0\x80", Invalid, 1, R},  // overlong: its second byte tells
        {"\xF0\x8F", Invalid, 1, R},
        {"\xED\xA0", Invalid, 1, R},  // a surrogate
        {"\xF4\x90", Invalid, 1, R},  // past U+10FFFF
        {"\xE2x", Invalid, 1, R},
        {"\xC0", Invalid, 1, R},
        {"\x80", Invalid, 1, R},
        {"\xC3\xA9\x80", Complete, 2, U'\u00E9'},
        {"\xF0\x9F\x98\x80", Complete, 4, U'\U0001F600'},
    };
    for (const Case& c : cases) {
        const utf8::Decoded next = utf8::decodeNextPartial(c.bytes);
        EXPECT_EQ(next.status, c.status) << escaped(c.bytes);
        EXPECT_EQ(next.length, c.length) << escaped(c.bytes);
        EXPECT_EQ(next.codePoint, c.codePoint) << escaped(c.bytes);
    }
}

// Every plane, at the edges of each length: the decoder reads back what the encoder wrote.
TEST(Utf8, EncodesEachCodePointInItsShortestForm) {
    const std::pair<char32_t, std::string> cases[] = {
        {U'\0', "\0"s},
        {U'\x7F', "\x7F"},
        {U'\u0080', "\xC2\x80"},
        {U'\u07FF', "\xDF\xBF"},
        {U'\u0800', "\xE0\xA0\x80"},
        {U'\uFFFD', "\xEF\xBF\xBD"},
        {U'\uFFFF', "\xEF\xBF\xBF"},
        {U'\U00010000', "\xF0\x90\x80\x80"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {U'\U00020000', "\xF0\xA0\x80\x80"},
        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},  // a surrogate is no character
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& [code, bytes] : cases) {
        // Starting from "x" shows that append adds to the string and leaves what it already holds.
        std::string out = "x";
        utf8::append(out, code);
        EXPECT_EQ(escaped(out), escaped("x" + bytes)) << std::hex << static_cast<unsigned>(code);
    }
    // Below 0x800 each code point is tried, above it one in 61. As 61 shares no factor with 64,
    // the low six bits keep changing: 0x800, 0x83D, 0x87A.
    for (char32_t code = 0; code <= 0x10FFFF; code += code < 0x800 ? 1 : 61) {
        // Surrogates are encoded as U+FFFD, so they could not be read back as themselves.
        if (code >= 0xD800 && code < 0xE000) continue;
        std::string out;
        utf8::append(out, code);
        const utf8::Decoded back = utf8::decodeNext(out);
        ASSERT_EQ(back.status, utf8::Status::Complete) << std::hex << static_cast<unsigned>(code);
        ASSERT_EQ(back.codePoint, code);
        ASSERT_EQ(back.length, out.size());
    }
}

// The code page keeps one byte per character and one '?' per refused byte: a broken
// sequence never takes the good bytes after it along.
TEST(Utf8, TheCodePageReplacesEachRefusedByte) {
    // E9 leads a three-byte character, but neither "t" nor "." can continue it, so each E9 becomes
    // "?" and the letters stay.
    EXPECT_EQ(cp437::fromUtf8("\xE9t\xE9.PAK"), "?t?.PAK");
    EXPECT_EQ(cp437::fromUtf8("\xC0\xAF"
                              "a\xE2\x82"),
              "??a??");
    // A valid character that the code page lacks costs a single "?", not one for each of its four
    // bytes; U+00E9 has a place there, at 0x82.
    EXPECT_EQ(cp437::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"), "caf\x82 ?");
}

}  // namespace
}  // namespace vk
