// What a card is known by: the record behind its fingerprint and the reference the history
// names it by, for records of either kind.
#include "records/card_identity.h"

#include <gtest/gtest.h>

#include "formats/grade_history.h"
#include "records/card_text.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace vk {
namespace {

// Goes through the normal builder, which composes its text, so a decomposed letter cannot be
// stored this way.
std::string unicodeCard(const std::string& reference, const std::string& line) {
    return buildUnicodeRecord(reference, {line, "", "", "", "", ""}).bytes;
}

// Unicode records stored as given, even where the format would compose or refuse them.
std::string storedUnicode(const std::string& reference, const std::string& line) {
    // Starts from a blank record and overwrites as many bytes as it inserts, which keeps the
    // record's length and every offset after it. The added 1 steps over the line's separator. The
    // texts must fit their fields, as nothing here cuts them.
    std::string record = unicodeCard("", "");
    record.replace(0, reference.size(), reference);
    record.replace(unicodeLineOffset(0) + 1, line.size(), line);
    return record;
}

// A Unicode record whose texts can all be written in the code page within the classic widths is
// known by that classic record; otherwise it is known by its own bytes.
TEST(CardIdentityTest, TheRecordACardIsKnownBy) {
    const std::string classic = buildRecord("JOHN 3:16", {"For God so loved", "", "", "", "", ""});
    struct Case {
        const char* what;
        std::string record;
        std::string known;
    };
    // In the last case 69 letters and a long dash fill 70 columns, but the dash's plain form is
    // two hyphens. That makes 71, too many for a classic line, so the card keeps its Unicode
    // record.
    const Case cases[] = {
        {"a classic record", classic, classic},
        {"its copy in a Unicode pack", unicodeCard("JOHN 3:16", "For God so loved"), classic},
        {"accents the code page holds", unicodeCard("\u00C9XODO", "caf\u00E9"),
         buildRecord("\x90XODO", {"caf\x82", "", "", "", "", ""})},
        {"stored decomposed", storedUnicode("E\u0301XODO", "cafe\u0301"),
         buildRecord("\x90XODO", {"caf\x82", "", "", "", "", ""})},
        {"plain forms of typography", unicodeCard("A", "\u201Cso\u201D \u2014 it\u2019s"),
         buildRecord("A", {"\"so\" -- it's", "", "", "", "", ""})},
        {"Cyrillic", unicodeCard("\u0418\u043D 3:16", "\u0418\u0431\u043E"),
         unicodeCard("\u0418\u043D 3:16", "\u0418\u0431\u043E")},
        {"a character only at a control code", unicodeCard("A", "\u266A"),
         unicodeCard("A", "\u266A")},
        {"a line too long once plain", unicodeCard("A", std::string(69, 'x') + "\u2014"),
         unicodeCard("A", std::string(69, 'x') + "\u2014")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identityRecord(c.record), c.known) << c.what;
        // Ties the fingerprint to the record checked just above, so a card and its copy in the
        // other kind of pack share one fingerprint.
        EXPECT_EQ(cardIdentity(c.record).fingerprint, cardFingerprint(c.known)) << c.what;
    }
}

// The result is UTF-8 for both kinds. The fill at the end is dropped but a leading blank stays,
// and a decomposed letter comes back composed.
TEST(CardIdentityTest, TheReferenceTheHistoryNamesACardBy) {
    struct Case {
        std::string record;
        std::string reference;
    };
    const Case cases[] = {
        {buildRecord(" CAF\x90 1:1", {}), " CAF\u00C9 1:1"},
        {unicodeCard("\uC694\uD55C 3:16", ""), "\uC694\uD55C 3:16"},
        // As the screens show it: a character the field refuses is U+FFFD, in either program.
        {storedUnicode("JOHN\u200B 3:16", ""), "JOHN\uFFFD 3:16"},
        {storedUnicode("JEHOVA\u0301", ""), "JEHOV\u00C1"},
    };
    for (const Case& c : cases) EXPECT_EQ(historyReference(c.record), c.reference);
}

// Blanks are ignored at both ends and composed and decomposed forms are equal, but case and
// accents still tell two references apart.
TEST(CardIdentityTest, ReferencesAreAlikeButForBlanksAndComposition) {
    EXPECT_TRUE(sameReference("  JOHN 3:16 ", "JOHN 3:16"));
    EXPECT_TRUE(sameReference("JEHOVA\u0301", "JEHOV\u00C1"));
    EXPECT_FALSE(sameReference("JOHN 3:16", "JOHN 3:17"));
    EXPECT_FALSE(sameReference("JEHOV\u00C1", "JEHOVA"));
    EXPECT_FALSE(sameReference("JOHN 3:16", "john 3:16"));
}

}  // namespace
}  // namespace vk
