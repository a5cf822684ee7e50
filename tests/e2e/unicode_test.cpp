// Unicode packs in the real binary: what a terminal shows of Cyrillic and Korean cards, and
// of them without a UTF-8 locale.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pty_terminal.h"
#include "records/unicode_record.h"

namespace vk::e2e {
namespace {

namespace fs = std::filesystem;

std::string unicodeRecord(const std::string& reference, std::array<std::string, 6> lines) {
    return buildUnicodeRecord(reference, lines).bytes;
}

std::string russianRecord() {
    return unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,", "что отдал Сына Своего"});
}
std::string koreanRecord() {
    return unicodeRecord("요한 3:16", {"하나님이 세상을 이처럼 사랑하사"});
}

class UnicodeTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-e2e-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void toEditMenu(const std::vector<std::string>& environment = {}) {
        term_.start(VERSEKIT_BINARY, dir_.string(), environment);
        ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
        term_.send("x");
        ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
        term_.send("4");
        ASSERT_TRUE(term_.waitForText(4, 33, "E D I T   M E N U")) << term_.dump();
    }
    void review(const std::string& name) {
        term_.send("3");
        ASSERT_TRUE(term_.waitUntil([&] {
            return term_.dump().find("Packet to Search: ") != std::string::npos;
        })) << term_.dump();
        term_.send(name + "\r");
        ASSERT_TRUE(term_.waitForText(16, 33, " EDIT COMMANDS ")) << term_.dump();
    }
    // From a review: F1 does not end the editor, the main menu's does.
    void leave() {
        term_.send("\x1b");
        ASSERT_TRUE(term_.waitForText(4, 33, "E D I T   M E N U")) << term_.dump();
        term_.send("4");
        ASSERT_TRUE(term_.waitForText(4, 33, "M A I N   M E N U")) << term_.dump();
        term_.sendF1();
        EXPECT_EQ(term_.waitExit(), 0);
    }

    fs::path dir_;
    PtyTerminal term_;
};

TEST_F(UnicodeTerminalTest, ACyrillicCardIsListedShownAndCorrected) {
    writeFile("RUSSIAN.PKU", russianRecord());
    writeFile("JOHN.PAK", std::string(441, ' '));
    toEditMenu();
    term_.send("1");
    ASSERT_TRUE(term_.waitUntil([&] { return term_.row(5).find("<ESC> for MENU") == 0; }))
        << term_.dump();
    EXPECT_EQ(term_.text(2, 1, 36), "JOHN    .PAK      RUSSIAN .PKU      ");
    term_.send("\x1b");
    ASSERT_TRUE(term_.waitForText(4, 33, "E D I T   M E N U")) << term_.dump();
    review("RUSSIAN.PKU");
    EXPECT_EQ(term_.text(5, 4, 32), "1: Reference >> Ин 3:16         ") << term_.dump();
    EXPECT_EQ(term_.text(6, 4, 29), "2 : Ибо так возлюбил Бог мир,");
    EXPECT_EQ(term_.text(7, 4, 25), "3 : что отдал Сына Своего");
    EXPECT_EQ(term_.text(6, 77, 2), " │");  // 70 columns, as a classic line: the frame stays
    term_.send("e");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.dump().find("Enter Line Number to Edit >>> ") != std::string::npos;
    })) << term_.dump();
    term_.send("3");
    term_.send("Бог есть любовь\r");
    ASSERT_TRUE(term_.waitForText(7, 4, "3 : Бог есть любовь  ")) << term_.dump();
    EXPECT_EQ(readFile("RUSSIAN.PKU"),
              unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,", "Бог есть любовь"}));
    leave();
}

// Korean takes two columns a syllable on the terminal: the dots after it, the cursor and
// the line's end stand where the columns say.
TEST_F(UnicodeTerminalTest, AKoreanCardTakesTwoColumnsASyllable) {
    toEditMenu();
    term_.send("2");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.dump().find("Packet to Edit: ") != std::string::npos;
    })) << term_.dump();
    term_.send("HANGUL.PKU\r");
    ASSERT_TRUE(term_.waitForText(1, 1, "HANGUL.PKU - Scripture Card # 1 ")) << term_.dump();
    term_.send("요한 3:16");
    ASSERT_TRUE(term_.waitForText(3, 20, "요한 3:16......")) << term_.dump();
    EXPECT_EQ(term_.width(3, 20), 2);
    EXPECT_EQ(term_.width(3, 21), 0);
    EXPECT_EQ(term_.text(3, 24, 1), " ");
    EXPECT_EQ(term_.text(3, 34, 2), ". ");
    EXPECT_EQ(term_.cursor().row, 3);
    EXPECT_EQ(term_.cursor().column, 29);
    term_.send("\r하나님이 세상을 이처럼 사랑하사\r\r\r\r\r\r");
    ASSERT_TRUE(term_.waitForText(11, 1, "Is everything correct ?  (Y/N)?")) << term_.dump();
    EXPECT_EQ(term_.text(4, 1, 40), "LINE 2 : 하나님이 세상을 이처럼 사랑하사");
    term_.send("y");
    ASSERT_TRUE(term_.waitUntil([&] { return term_.row(12).find("Any more verses") == 0; }))
        << term_.dump();
    term_.send("n");
    ASSERT_TRUE(term_.waitForText(4, 33, "E D I T   M E N U")) << term_.dump();
    EXPECT_EQ(readFile("HANGUL.PKU"), koreanRecord());
    review("HANGUL.PKU");
    EXPECT_EQ(term_.text(5, 4, 31), "1: Reference >> 요한 3:16      ") << term_.dump();
    EXPECT_EQ(term_.text(6, 4, 35), "2 : 하나님이 세상을 이처럼 사랑하사");
    leave();
}

// Recall by typing on a Unicode card: the answer typed in the card's own script, checked
// folded, and the missed word marked on its own columns.
TEST_F(UnicodeTerminalTest, ARussianAndKoreanCardIsRecalledByTyping) {
    writeFile("MEMORY.PKU",
              unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,", "하나님이 세상을 이처럼"}));
    term_.start(VERSEKIT_BINARY, dir_.string(), {}, {"--typed"});
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("MEMORY.PKU\r");
    ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(19, 15, "          TYPE THE VERSE FROM MEMORY")) << term_.dump();
    EXPECT_EQ(term_.text(7, 36, 7), "Ин 3:16");
    term_.send("ибо так возлюбил бог мир 하나님이 ");
    ASSERT_TRUE(term_.waitForText(8, 6, "ибо так возлюбил бог мир 하나님이 ....")) << term_.dump();
    EXPECT_EQ(term_.width(8, 31), 2);  // 하, two columns
    term_.send("이처럼\r");
    ASSERT_TRUE(term_.waitUntil([&] {
        return term_.row(19).find("VERDICT: INCORRECT") != std::string::npos;
    })) << term_.dump();
    EXPECT_EQ(term_.text(19, 15, 23), " 7 of 8 words right....");
    EXPECT_EQ(term_.text(9, 6, 22), "하나님이 세상을 이처럼");
    EXPECT_EQ(term_.background(9, 14), 7);  // the space before the missed word
    EXPECT_EQ(term_.background(9, 15), 1);  // 세상을, bright white on red
    EXPECT_EQ(term_.foreground(9, 15), 15);
    EXPECT_EQ(term_.background(9, 21), 7);
    term_.send("\r");
    ASSERT_TRUE(term_.waitForText(2, 1, " # ASKED = 1 ")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// Scripts whose vowel signs take a column of their own on the terminal (Devanagari, Tamil),
// whose marks sit over and under their letters (Thai), beside wide ones (Korean, Chinese): the
// drill shows every character where the screen measured it, and the frame stays in place.
TEST_F(UnicodeTerminalTest, ADrillShowsScriptsWithSpacingVowelSignsWhole) {
    const std::array<std::string, 6> lines = {
        "यीशु रोया।",       "พระเจ้าทรงรักโลก น้ำ", "தேவன் உலகத்தில் அன்புகூர்ந்தார்",
        "하나님이 세상을", "神爱世人",          "किसी मनुष्य ने कभी ऐसी बातें न कीं",
    };
    writeFile("SCRIPTS.PKU", unicodeRecord("यूहन्ना 11:35", lines));
    term_.start(VERSEKIT_BINARY, dir_.string());
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    term_.send("SCRIPTS.PKU\r");
    ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"))
        << term_.dump();
    // 5 columns: यू, ह, न्, ना.
    EXPECT_EQ(term_.text(7, 36, 12), "यूहन्ना 11:35 ") << term_.dump();
    EXPECT_EQ(term_.text(7, 76, 5), " │  │");
    term_.send(" ");
    ASSERT_TRUE(term_.waitForText(19, 15, " 1 - CORRECT")) << term_.dump();
    const int columns[6] = {9, 17, 24, 15, 8, 28};  // as the terminal gives them
    for (int k = 0; k < 6; ++k) {
        const int row = 8 + k;
        EXPECT_EQ(term_.text(row, 6, columns[k] + 1), lines[k] + " ") << term_.dump();
        EXPECT_EQ(term_.text(row, 76, 5), " │  │") << "row " << row << "\n" << term_.dump();
    }
    EXPECT_EQ(term_.width(8, 7), 1);  // ी, a cell of its own
    EXPECT_EQ(term_.text(8, 7, 1), "ी");
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);
}

// Packs named in their own scripts: listed in their characters, typed back at the prompt and
// in the editor's name field, and found by today's review, whose grades name the real file.
TEST_F(UnicodeTerminalTest, PacksNamedInTheirOwnScriptsAreListedTypedAndReviewed) {
    writeFile("요한.PKU", koreanRecord());
    writeFile("ИОАНН.PKU", russianRecord());
    const std::string state = "XDG_STATE_HOME=" + (dir_ / "state").string();
    term_.start(VERSEKIT_BINARY, dir_.string(), {state});
    ASSERT_TRUE(term_.waitForText(25, 30, "Press Any Key to Continue")) << term_.dump();
    term_.send("x");
    ASSERT_TRUE(term_.waitForText(25, 32, "Press Your Selection")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(22, 25, "Memory Pack Name? ")) << term_.dump();
    EXPECT_EQ(term_.text(2, 1, 30), "ИОАНН   .PKU      요한    .PKU") << term_.dump();
    term_.send("요한.PKU");
    ASSERT_TRUE(term_.waitForText(22, 43, "요한.PKU")) << term_.dump();
    term_.send("\r");
    ASSERT_TRUE(term_.waitForText(10, 29, " 1 - REFERENCE to VERSE")) << term_.dump();
    term_.send("1");
    ASSERT_TRUE(term_.waitForText(1, 38, "요한.PKU")) << term_.dump();
    term_.sendF1();
    EXPECT_EQ(term_.waitExit(), 0);

    toEditMenu({state});
    review("ИОАНН.PKU");
    EXPECT_EQ(term_.text(5, 4, 23), "1: Reference >> Ин 3:16") << term_.dump();
    leave();

    PtyTerminal reviewed;
    reviewed.start(VERSEKIT_BINARY, dir_.string(), {state}, {"--review"});
    ASSERT_TRUE(reviewed.waitForText(25, 30, "Press Any Key to Continue")) << reviewed.dump();
    reviewed.send("x");
    ASSERT_TRUE(reviewed.waitForText(7, 6, " NEW ")) << reviewed.dump();  // never graded
    reviewed.send(" ");
    ASSERT_TRUE(reviewed.waitForText(19, 15, "        SAY VERSE AND REFERENCE OUTLOUD"))
        << reviewed.dump();
    // The card is drawn at random: either pack, named by the status bar in its characters.
    const std::string shown = reviewed.text(2, 1, 10);
    ASSERT_TRUE(shown == "ИОАНН.PKU " || shown == "요한.PKU  ") << reviewed.dump();
    reviewed.send(" ");
    ASSERT_TRUE(reviewed.waitForText(19, 15, " 1 - CORRECT")) << reviewed.dump();
    reviewed.send("1");
    // The next card, of the other pack.
    ASSERT_TRUE(reviewed.waitUntil([&] { return reviewed.text(2, 1, 10) != shown; }))
        << reviewed.dump();
    reviewed.sendF1();
    EXPECT_EQ(reviewed.waitExit(), 0);
    const std::string history = readFile("state/versekit/history.tsv");
    // Graded for that pack, by its real path.
    const std::string folder = fs::canonical(dir_).string();
    const std::string pack = shown.substr(0, shown.find_last_not_of(' ') + 1);
    EXPECT_NE(history.find(folder + "/" + pack + "\t1\t"), std::string::npos) << history;
}

// Korean stored in conjoining jamo reaches the terminal as the syllables it makes, each one
// cell two columns wide; an old syllable, which has no composed form, as its jamo in one such
// cell. The frame after them stays in place.
TEST_F(UnicodeTerminalTest, ConjoiningJamoShowAsTheSyllablesTheyMake) {
    std::string record = unicodeRecord("", {"", "", "line"});
    const std::string line = "\u1112\u1161\u1102\u1161\u1102\u1175\u11B7 \u1112\u119E\u11AB";
    record.replace(unicodeLineOffset(0) + 1, line.size(), line);
    writeFile("JAMO.PKU", record);
    toEditMenu();
    review("JAMO.PKU");
    EXPECT_EQ(term_.text(6, 4, 15), "2 : 하나님 \u1112\u119E\u11AB  ") << term_.dump();
    for (const int column : {8, 10, 12, 15}) {
        EXPECT_EQ(term_.width(6, column), 2) << column;
        EXPECT_EQ(term_.width(6, column + 1), 0) << column;
    }
    EXPECT_EQ(term_.text(6, 78, 2), "│ ");
    leave();
}

// Without a UTF-8 locale a character outside ASCII shows as "?", a wide one's right half as a
// space, as the box characters get their plain look-alikes there.
TEST_F(UnicodeTerminalTest, WithoutUtf8CharactersOutsideAsciiShowAsQuestionMarks) {
    // libvterm mishandles ncurses' repeat sequence, sent only outside UTF-8: an entry without it.
    const fs::path terminfo = dir_ / "terminfo";
    const std::string command = "infocmp -x xterm-256color | sed 's/\\brep=[^,]*,//' | tic -x -o " +
                                terminfo.string() + " - 2>/dev/null";
    if (::system(command.c_str()) != 0) GTEST_SKIP() << "infocmp or tic is not available";
    writeFile("MIXED.PKU", unicodeRecord("Ин 3:16", {"요한 ok"}));
    toEditMenu({"LC_ALL=C", "LANG=C", "TERMINFO=" + terminfo.string()});
    review("MIXED.PKU");
    EXPECT_EQ(term_.text(5, 4, 24), "1: Reference >> ?? 3:16 ") << term_.dump();
    EXPECT_EQ(term_.text(6, 4, 12), "2 : ? ?  ok ");
    leave();
}

}  // namespace
}  // namespace vk::e2e
