#include "packtool/formats/crib.h"

#include <gtest/gtest.h>

#include "format_cases.h"

namespace vk::packtool {
namespace {

using namespace format_cases;

TEST(Crib, KeepsTheFirstLetterOfEachWordInsideItsPunctuation) {
    const Written cases[] = {
        {"crib",
         {card("JOHN 3:16", {"For God so loved the world,", "", "\"Love (Jesus) world."}),
          card("B", {"don't 3:16 -- \x82t\x82, \xE0\xE1 sin--and well-known--\"yes\""})},
         Format::Crib,
         "JOHN 3:16\nF G s l t w,\n\"L (J) w.\n\nB\nd 3 -- é, α s--a w-k--\"y\"\n"},
    };
    expectWritten(cases);
}

// The crib of a Unicode card parts words as typed recall does: a Han or kana character is a
// word of its own and so stays; other words keep their first letter with its marks, inside
// their punctuation. What the code page holds comes out as the classic crib has it.
TEST(Crib, OfAUnicodeCardTakesEachHanOrKanaCharacterAsAWord) {
    const struct {
        const char* line;
        const char* crib;
    } cases[] = {
        {"耶穌哭了。", "耶穌哭了。"},
        {"イエスは涙を流された。", "イエスは涙を流された。"},
        {"神爱世人,甚至将他的独生子赐给他们", "神爱世人,甚至将他的独生子赐给他们"},
        {"Jesus哭了 (耶穌)", "J哭了 (耶穌)"},
        {"하나님이 세상을 이처럼", "하 세 이"},  // Hangul is written with spaces
        {"«Ибо так возлюбил» ¿Quién?", "«И т в» ¿Q?"},
        {"e\u0301tait  sin—and", "e\u0301 s—a"},  // a letter with its mark; an em dash parts
    };
    for (const auto& c : cases) {
        const Card unicode{"R", {c.line, "", "", "", "", ""}};
        EXPECT_EQ(exportCards({unicode}, Format::Crib, true), std::string("R\n") + c.crib + "\n")
            << c.line;
    }
    const Card classic =
        card("B", {"don't 3:16 -- \x82t\x82, \xE0\xE1 sin--and well-known--\"yes\""});
    EXPECT_EQ(exportCards({toUnicodeCard(classic)}, Format::Crib, true),
              exportCards({classic}, Format::Crib));
}

}  // namespace
}  // namespace vk::packtool
