#include "editor/field_editor.h"

#include <gtest/gtest.h>

#include "formats/key_text.h"
#include "memory_platform.h"
#include "text/unicode_text.h"

namespace vk {
namespace {

TEST(FieldKeyTable, WhatEachKeyDoes) {
    struct Case {
        std::string key;
        // Characters already in the field; Backspace and Left erase only when this is above zero,
        // while Enter ends even an empty field.
        int typed;
        bool separatorAllowed;
        FieldAction action;
    };
    const Case cases[] = {
        {"a", 0, false, FieldAction::Append},
        {" ", 3, false, FieldAction::Append},
        {"\x7f", 0, false, FieldAction::Append},
        {"\x82", 0, false, FieldAction::Append},
        {key::kEnter, 0, false, FieldAction::End},
        {key::kEnter, 5, false, FieldAction::End},
        {key::kBackspace, 0, false, FieldAction::Ignore},
        {key::kBackspace, 2, false, FieldAction::Erase},
        {key::kLeft, 0, false, FieldAction::Ignore},
        {key::kLeft, 1, false, FieldAction::Erase},
        {key::kEsc, 1, false, FieldAction::Ignore},
        {"\t", 1, false, FieldAction::Ignore},
        {key::kRight, 1, false, FieldAction::Ignore},
        {key::kF1, 1, false, FieldAction::Ignore},
        {key::kPgUp, 1, false, FieldAction::Ignore},
        {key::kHome, 1, false, FieldAction::Ignore},
        {"\\", 0, false, FieldAction::Refuse},
        {"\\", 0, true, FieldAction::Append},
    };
    // The failure message prints the first byte as a number because many keys are unprintable. The
    // cast to unsigned char keeps 0x82 from showing as negative, and "+" marks a key of several
    // bytes.
    for (const auto& c : cases)
        EXPECT_EQ(fieldAction(c.key, c.typed, c.separatorAllowed), c.action)
            << "key " << int(static_cast<unsigned char>(c.key[0])) << (c.key.size() > 1 ? "+" : "")
            << " typed " << c.typed;
}

// A position is the 1-based place the next character would take, so 59 typed characters mean
// position 60. The sweep also pins the silence from 61 to 65.
TEST(FieldKeyTable, WarningPositionsOfAWidth70Field) {
    for (int position = 1; position <= 70; ++position)
        EXPECT_EQ(warnsAt(position), position == 60 || position >= 66) << position;
}

class FieldTest : public ::testing::Test {
  protected:
    // Queues the keys, then ends the script so that a wait past them fails the test.
    void keys(const std::vector<std::string>& keys) {
        for (const auto& k : keys) console.press(k);
        console.endScript();
    }
    // Members are constructed in declaration order, so the clock must stay ahead of the console
    // and tones, and all three ahead of the Ui built from them.
    test::VirtualClock clock;
    test::MemoryConsole console{clock};
    test::RecordingTones tones{clock};
    Ui ui{console, clock, tones};
};

TEST_F(FieldTest, EditsAtTheCursorAndEndsWhenFull) {
    ui.setCursor(3, 10);
    // Backspace removes b, Left removes a, and the second Backspace finds nothing to erase. The
    // fourth character, w, then fills the field and ends it without Enter, so "next" is not taken
    // into the text.
    keys({"a", "b", key::kBackspace, key::kLeft, key::kBackspace, "x", "y", "z", "w", "next"});
    EXPECT_EQ(editField(ui, 4, false), "xyzw");
    EXPECT_EQ(ui.screen().text(3, 10, 5), "xyzw ");
    EXPECT_EQ(ui.screen().cursorColumn(), 14);
    EXPECT_EQ(console.bells, 0);
}

TEST_F(FieldTest, EnterBlanksTheRemainingDots) {
    ui.setCursor(1, 1);
    keys({"H", "i", key::kEsc, key::kEnter});
    EXPECT_EQ(editField(ui, 6, false), "Hi");
    EXPECT_EQ(ui.screen().text(1, 1, 7), "Hi     ");
    // The cursor ends just past the full width, 1 + 6 = 7, not after the two typed characters.
    EXPECT_EQ(ui.screen().cursorColumn(), 7);
}

TEST_F(FieldTest, BeepsAt60AndAbove65) {
    ui.setCursor(1, 1);
    std::vector<std::string> typed(59, "a");
    typed.push_back(key::kRight);                      // position 60: beeps although ignored
    for (int i = 0; i < 6; ++i) typed.push_back("b");  // positions 60..65
    typed.push_back(key::kEnter);                      // position 66
    keys(typed);
    EXPECT_EQ(editField(ui, 70, false).size(), 65u);
    // The bell goes with each key awaited at a warning position, not with each character stored:
    // Right and the first b both sound at 60, Enter sounds at 66.
    EXPECT_EQ(console.bells, 3);
}

TEST_F(FieldTest, AskYesNoAsksAgainSilentlyAndKeepsTheLetterAsTyped) {
    ui.setCursor(11, 1);
    ui.write("Is everything correct ? ");
    keys({"x", key::kF1, "y"});
    EXPECT_TRUE(askYesNo(ui));
    // The question takes 24 columns, so the suffix starts at 25. The refused x and F1 leave no
    // trace before the y.
    EXPECT_EQ(ui.screen().text(11, 25, 9), " (Y/N)?y ");
    EXPECT_EQ(console.bells, 0);
}

// A paste goes into the field as far as it fits, with one beep for the rest (and the warning
// beep of the position it comes at); it never ends the field, even when it fills it.
TEST_F(FieldTest, APasteFillsTheFieldAsFarAsItFitsAndWaitsForEnter) {
    struct Case {
        std::string pasted;
        int maxLength;
        std::vector<std::string> after;
        std::string text;
        int bells;
    };
    const Case cases[] = {
        {"JOHN 3:16 and more", 15, {"x", key::kEnter}, "JOHN 3:16 and m", 2},
        {"JOHN 3:16 12345", 15, {key::kEnter}, "JOHN 3:16 12345", 0},
        {"ab\\cd", 15, {key::kEnter}, "ab", 1},
        {"\u0416ab", 15, {"c", key::kEnter}, "c", 1},
        {"1234", 4, {key::kBackspace, "y", key::kEnter}, "123y", 0},
        {std::string(59, 'a') + "bc", 70, {key::kEnter}, std::string(59, 'a') + "bc", 0},
        {std::string(80, 'a'), 70, {key::kEnter}, std::string(70, 'a'), 1 + 1},
    };
    for (const Case& c : cases) {
        console.bells = 0;
        console.paste(c.pasted);
        for (const std::string& k : c.after) console.press(k);
        ui.setCursor(1, 1);
        EXPECT_EQ(editField(ui, c.maxLength, false), c.text) << c.pasted;
        EXPECT_EQ(console.bells, c.bells) << c.pasted;
        EXPECT_EQ(ui.screen().cursorColumn(), 1 + c.maxLength) << c.pasted;
    }
    console.endScript();
}

TEST_F(FieldTest, AQuestionAndTheOneKeyWaitPassAPasteOver) {
    ui.setCursor(11, 1);
    console.paste("y");
    console.press("n");
    console.paste("3");
    console.press("5");
    console.endScript();
    EXPECT_FALSE(askYesNo(ui));
    EXPECT_EQ(waitForKey(ui).keyValue, 5);
    EXPECT_EQ(console.bells, 0);
}

// ---- fields of a Unicode pack

TEST(UnicodeFieldKeyTable, WhatEachKeyDoes) {
    const unicode::FieldLimits line{"verse line", 70, 280};
    const unicode::FieldLimits tiny{"reference", 3, 60};
    struct Case {
        std::string key;
        // The text so far, not a count as in the classic table: whether a key fits depends on the
        // columns used and on a character being there for a mark to join.
        std::string text;
        // A reference, so the limits declared above must outlive the table.
        const unicode::FieldLimits& limits;
        FieldAction action;
    };
    // Leaves one free column of 70: a Korean syllable would need 69 + 2 = 71 and is refused.
    const std::string sixtyNine(69, 'a');
    const Case cases[] = {
        {"\u0416", "", line, FieldAction::Append},  // Ж, outside the code page
        {"\x82", "", line, FieldAction::Append},    // é from the code page
        {"\u03C3", "\u039B\u03CC\u03B3\u03BF", line, FieldAction::Append},
        {"\uD55C", sixtyNine, line, FieldAction::Refuse},        // a wide one in column 70
        {"\uD55C", "a", tiny, FieldAction::Append},              // ... and in columns 2 and 3
        {"\u0301", "e", line, FieldAction::Append},              // a mark joins the e
        {"\u0301", "", line, FieldAction::Refuse},               // ... but starts no field
        {"\u0301", sixtyNine + "a", line, FieldAction::Append},  // and needs no column
        {"\\", "a", line, FieldAction::Refuse},
        {"\u05D0", "", line, FieldAction::Refuse},   // Hebrew: right to left
        {"\u200B", "a", line, FieldAction::Refuse},  // zero width
        {"\u0378", "a", line, FieldAction::Refuse},  // unassigned
        {"\u266A", "", line, FieldAction::Append},   // a control code in the code page
        {"\t", "a", line, FieldAction::Ignore},
        {key::kEsc, "a", line, FieldAction::Ignore},
        {key::kF1, "a", line, FieldAction::Ignore},
        {key::kEnter, "", line, FieldAction::End},
        {key::kBackspace, "", line, FieldAction::Ignore},
        {key::kBackspace, "\uD55C", line, FieldAction::Erase},
        {key::kLeft, "a", line, FieldAction::Erase},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unicodeFieldAction(c.key, c.text, c.limits), c.action)
            << "key \"" << c.key << "\" after \"" << c.text << "\"";
}

// Every field opened through edit() starts at column 4, so 70 columns cover 4 to 73 and the cursor
// ends at 74.
class UnicodeFieldTest : public FieldTest {
  protected:
    std::string edit(const unicode::FieldLimits& limits) {
        ui.setCursor(5, 4);
        return editUnicodeField(ui, limits);
    }
    static constexpr unicode::FieldLimits kLine{"verse line", 70, 280};
};

TEST_F(UnicodeFieldTest, TakesEachScriptAndCountsTheTerminalsColumns) {
    struct Case {
        std::vector<std::string> keys;
        std::string text;
        int columns;
    };
    const Case cases[] = {
        {{"\u1F18", "\u03BD", " ", "\u1F00", "\u03C1", "\u03C7", "\u1FC7"}, "Ἐν ἀρχῇ", 7},
        {{"\u0412", "\u043D", "\u0430", "\u0447", "\u0430", "\u043B", "\u0435"}, "Вначале", 7},
        {{"\uD0DC", "\uCD08", "\uC5D0", " ", "3", ":", "1"}, "태초에 3:1", 10},
        // Decomposed input is kept in NFC; Backspace takes a character with its marks.
        {{"e", "\u0301", "t", "e", "\u0301", "\u0302", key::kBackspace}, "ét", 2},
        {{"\uD55C", "\uAD6D", key::kBackspace, "a"}, "한a", 3},
        // Spacing vowel signs take a column each; Backspace takes a letter with its signs.
        {{"य", "ी", "श", "ु", " ", "र", "ो"}, "यीशु रो", 6},
        {{"न", "्", "न", "ा", key::kBackspace}, "न्", 1},
        {{"ந", "ீ", "ங", "்", "க", "ள"}, "நீங்கள", 4},
        {{"น", "้", "ำ"}, "น้ำ", 2},
    };
    for (const Case& c : cases) {
        console.bells = 0;
        std::vector<std::string> typed = c.keys;
        typed.push_back(key::kEnter);
        for (const auto& k : typed) console.press(k);
        ui.setCursor(5, 4);
        EXPECT_EQ(editUnicodeField(ui, kLine), c.text);
        EXPECT_EQ(ui.screen().text(5, 4, c.columns), c.text);
        EXPECT_EQ(ui.screen().text(5, 4 + c.columns, 70 - c.columns),
                  std::string(70 - c.columns, ' '));
        EXPECT_EQ(ui.screen().cursorColumn(), 74);
        EXPECT_EQ(console.bells, 0) << c.text;
    }
    console.endScript();
}

TEST_F(UnicodeFieldTest, DotsFollowTheColumnsTyped) {
    keys({"\uD55C", "\u0416", "\u0301"});
    ui.setCursor(5, 4);
    // With no Enter queued, the editor runs out of script in mid-edit, which leaves the unfinished
    // field on the screen for the checks below.
    EXPECT_THROW(editUnicodeField(ui, kLine), test::ScriptEnded);
    // The syllable fills columns 4 and 5, the Cyrillic letter with its mark only column 6, so the
    // dots and the cursor start at 7.
    EXPECT_EQ(ui.screen().text(5, 4, 6), "한Ж\u0301...");
    EXPECT_EQ(ui.screen().text(5, 71, 4), "... ");
    EXPECT_EQ(ui.screen().cursorColumn(), 7);
    EXPECT_TRUE(ui.screen().cursor().row == 5);
}

// The beeps stand at the same columns as in a classic field; a wide character that does not
// fit the last column is refused with the refusal tone, and a narrow one still ends the field.
TEST_F(UnicodeFieldTest, AWideCharacterAtColumn70IsRefusedAndTheBeepsKeepTheirColumns) {
    std::vector<std::string> typed;
    for (int i = 0; i < 29; ++i) typed.push_back("\uAC00");  // columns 1..58
    typed.push_back("a");                                    // 59
    typed.push_back("\uB098");                               // 60-61: beeps at 60
    for (int i = 0; i < 4; ++i) typed.push_back("\uB2E4");   // 62-69: beeps at 66 and 68
    typed.push_back("\uB77C");                               // at 70: two beeps, refused
    typed.push_back("\u0436");                               // at 70: beeps, ends the field
    typed.push_back("never");
    keys(typed);
    const std::string text = edit(kLine);
    // The refused syllable adds nothing: 58 + 1 + 2 + 8 + 1 = 70.
    EXPECT_EQ(unicode::columnWidth(text), 70);
    // The last letter is two bytes in UTF-8, hence the cut at size - 2.
    EXPECT_EQ(text.substr(text.size() - 2), "\u0436");
    // In typing order: one at 60, then 66 and 68, then the warning plus the refusal tone at 70,
    // then the warning again for the narrow letter. A wide character sounds by the column it
    // starts in.
    EXPECT_EQ(console.bells, 1 + 2 + 2 + 1);
    EXPECT_EQ(ui.screen().text(5, 71, 3), "다ж");
    EXPECT_EQ(ui.screen().cursorColumn(), 74);
}

// A classic field cannot store a character the code page lacks: it refuses it with the tone.
// Any other wait takes it as the key it is.
TEST_F(UnicodeFieldTest, AClassicFieldRefusesKeysFromOutsideTheCodePageAndOtherWaitsTakeThem) {
    keys({"\u0416", "a", "\uD55C", key::kEnter, "\u0416", "y"});
    ui.setCursor(1, 1);
    EXPECT_EQ(editField(ui, 5, false), "a");
    EXPECT_EQ(console.bells, 2);
    EXPECT_EQ(ui.waitKey(), "\u0416");
    EXPECT_EQ(ui.waitKey(), "y");
}

// A pack's name is typed in its own script; Backspace takes a wide character whole, a wide
// character that would not fit the last column is refused, and a full field ends itself.
TEST_F(UnicodeFieldTest, ANameFieldTakesEveryScriptAndCountsColumns) {
    keys({"\uC694",    "\uD55C", "\uD55C", key::kBackspace,
          ".",         "P",      "K",      "U",
          key::kEnter, "A",      "B",      "C",
          "D",         "E",      "F",      "G",
          "H",         "I",      "J",      "K",
          "L",         "M",      "\uD55C", "N",
          "x"});
    ui.setCursor(2, 3);
    EXPECT_EQ(editNameField(ui, 14), "\uC694\uD55C.PKU");
    EXPECT_EQ(ui.screen().text(2, 3, 14), "\uC694\uD55C.PKU" + std::string(6, ' '));
    EXPECT_EQ(console.bells, 0);
    ui.setCursor(3, 3);
    EXPECT_EQ(editNameField(ui, 14), "ABCDEFGHIJKLMN");
    EXPECT_EQ(console.bells, 1);
    EXPECT_EQ(ui.waitKey(), "x");
}

TEST_F(UnicodeFieldTest, APasteIsTakenAsFarAsTheFieldHoldsIt) {
    const unicode::FieldLimits reference{"reference", 15, 60};
    console.paste("\u0418\u043D 3:16 \u0418\u0431\u043E \u0442\u0430\u043A \u0432\u043E\u0437");
    console.press("x");
    console.press(key::kEnter);
    console.paste("a\u05D0b");  // Hebrew is refused, and what follows goes with it
    console.press(key::kEnter);
    console.paste("\uD55C\uAE00.PKU \uD55C\uAE00\uD55C\uAE00");  // 16 columns for 14
    console.press(key::kEnter);
    console.endScript();
    EXPECT_EQ(edit(reference), "\u0418\u043D 3:16 \u0418\u0431\u043E \u0442\u0430\u043A");
    EXPECT_EQ(console.bells, 2);
    EXPECT_EQ(edit(reference), "a");
    EXPECT_EQ(console.bells, 3);
    ui.setCursor(7, 1);
    EXPECT_EQ(editNameField(ui, 14), "\uD55C\uAE00.PKU \uD55C\uAE00");
    EXPECT_EQ(console.bells, 4);
}

}  // namespace
}  // namespace vk
