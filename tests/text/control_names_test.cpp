#include "text/control_names.h"

#include <gtest/gtest.h>

#include <string>

#include "text/unicode_text.h"

namespace vk::unicode {
namespace {

TEST(ControlNames, EachControlIsNamedAsCheckNamesItAndNothingElseChanges) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"JOHN 3:16", "JOHN 3:16"},
        {"Иоанна 3:16 요한 語 e\u0301 \u2308\u0080\u2309",
         "Иоанна 3:16 요한 語 e\u0301 \u2308<U+0080>\u2309"},
        {"E\x1b]0;PWNED\x07", "E<0x1b>]0;PWNED<0x07>"},
        {"C1 \u009b31m", "C1 <U+009B>31m"},
        {std::string("nul\0x", 5), "nul<0x00>x"},
        {"del\x7f", "del<0x7f>"},
        {"tab\there\nnext\r", "tab<0x09>here<0x0a>next<0x0d>"},
        {"\u2028\u2029", "<U+2028><U+2029>"},
        {"bad \xff\xfe", "bad \uFFFD\uFFFD"},
        {"cut \xE2\x82", "cut \uFFFD\uFFFD"},  // a character the end cut off
        {"\xC2\x9b", "<U+009B>"},              // in UTF-8 a C1 control is two bytes
        {"\x9b", "\uFFFD"},                    // alone, a byte that is no UTF-8
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(withControlsNamed(c.text), c.shown) << c.text;
}

// The one list of controls, with its ranges written out: the same as the character data's.
TEST(ControlNames, TheControlsAreThoseOfTheCharacterData) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        ASSERT_EQ(isControlCode(code), isControl(code)) << std::hex << static_cast<unsigned>(code);
    }
}

}  // namespace
}  // namespace vk::unicode
