#include "editor/field_editor.h"

#include <gtest/gtest.h>

#include "memory_platform.h"
#include "platform/key_text.h"

namespace vk {
namespace {

TEST(FieldKeyTable, WhatEachKeyDoes) {
    struct Case {
        std::string key;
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
    for (const auto& c : cases)
        EXPECT_EQ(fieldAction(c.key, c.typed, c.separatorAllowed), c.action)
            << "key " << int(static_cast<unsigned char>(c.key[0])) << (c.key.size() > 1 ? "+" : "")
            << " typed " << c.typed;
}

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
    test::VirtualClock clock;
    test::MemoryConsole console{clock};
    test::RecordingTones tones{clock};
    Ui ui{console, clock, tones};
};

TEST_F(FieldTest, EditsAtTheCursorAndEndsWhenFull) {
    ui.setCursor(3, 10);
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
    EXPECT_EQ(console.bells, 3);
}

TEST_F(FieldTest, AskYesNoAsksAgainSilentlyAndKeepsTheLetterAsTyped) {
    ui.setCursor(11, 1);
    ui.write("Is everything correct ? ");
    keys({"x", key::kF1, "y"});
    EXPECT_TRUE(askYesNo(ui));
    EXPECT_EQ(ui.screen().text(11, 25, 9), " (Y/N)?y ");
    EXPECT_EQ(console.bells, 0);
}

}  // namespace
}  // namespace vk
