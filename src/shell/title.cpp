/*
 * Paints the title and the instructions, each a full screen held until a key is pressed. The
 * banner is kept as data: letters built from rectangles, which titleScreen places by adding a
 * stroke's offsets to its letter's corner. Both screens draw the desk first, then boxes, then
 * text, because later drawing covers earlier. The title leads to today's review if one was
 * requested and otherwise to the main menu; the instructions lead back to the main menu.
 */
#include <string>
#include <vector>

#include "screen/panels.h"
#include "shell/shell.h"

namespace vk {
namespace {

// One solid rectangle of a banner letter, relative to the letter's top-left cell.
struct Stroke {
    // Offsets count from 0. The V's third stroke {8, 1, 2, 7}, in the letter at column 3, fills
    // rows 11 and 12 and columns 4 to 10.
    int row, column, height, width;
};

struct Letter {
    int column;  // where the letter starts on screen
    std::vector<Stroke> strokes;
};

// Capitals stand on rows 3 to 13 with upright strokes three columns wide; small letters
// stand on rows 8 to 13 with strokes one column wide. Upper strokes come first so that
// the lower ones cover the shadows that fall inside the letter.
const std::vector<Stroke> kCapitalV = {{0, 0, 8, 3}, {0, 6, 8, 3}, {8, 1, 2, 7}, {10, 3, 1, 3}};
// The stem comes first, then the arm stepping inward, the joint that touches the stem at offset 3,
// and the leg stepping out again.
const std::vector<Stroke> kCapitalK = {{0, 0, 11, 3}, {0, 6, 2, 3}, {2, 5, 2, 3},
                                       {4, 3, 3, 4},  {7, 5, 2, 3}, {9, 6, 2, 3}};
// A row offset of 5 puts the top of a small letter on screen row 8. The right-hand stroke ends at
// the crossbar, which leaves the e open below it.
const std::vector<Stroke> kSmallE = {
    {5, 0, 1, 4}, {5, 0, 6, 1}, {5, 3, 3, 1}, {7, 0, 1, 4}, {10, 0, 1, 4}};
const std::vector<Stroke> kSmallR = {{5, 0, 1, 3}, {5, 0, 6, 1}};
const std::vector<Stroke> kSmallS = {
    {5, 0, 1, 4}, {5, 0, 3, 1}, {7, 0, 1, 4}, {7, 3, 4, 1}, {10, 0, 1, 4}};
const std::vector<Stroke> kSmallP = {{5, 0, 1, 4}, {5, 0, 6, 1}, {5, 3, 3, 1}, {7, 0, 1, 4}};

// Built on the first call and kept. The letters spell Verse from column 3 and Keeper from column
// 39; the last r ends at column 77.
const std::vector<Letter>& banner() {
    static const std::vector<Letter> letters = {
        {3, kCapitalV}, {14, kSmallE}, {20, kSmallR}, {25, kSmallS}, {31, kSmallE}, {39, kCapitalK},
        {50, kSmallE},  {56, kSmallE}, {62, kSmallP}, {68, kSmallE}, {75, kSmallR},
    };
    return letters;
}

// Makes the text exactly `width` bytes long: a shorter one is filled with blanks, which also paint
// the background to the end of the field, and a longer one is cut.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace

Entry titleScreen(App& app) {
    Ui& ui = app.ui;
    ui.clearScreen();
    drawDesk(app.ui, FrameStyle::Single);
    // With foreground and background alike, a stroke shows as a solid block whatever characters
    // fill it.
    const std::int16_t blockColour = attr(kBrightWhite, kBrightWhite);
    for (const Letter& letter : banner()) {
        for (const Stroke& s : letter.strokes) {
            ui.drawBox({.top = 3 + s.row,
                        .left = letter.column + s.column,
                        .height = s.height,
                        .width = s.width,
                        .attribute = blockColour,
                        .shadow = ShadowStyle::LowerRight});
        }
    }
    ui.drawBox({.top = 16,
                .left = 4,
                .height = 6,
                .width = 74,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::Single,
                .shadow = ShadowStyle::LowerRight});
    ui.setColours(kBlack, kLightGrey);
    const char* purpose[] = {
        " Verse Keeper helps you hide the Word in your heart one card at a time.",
        " Drill a pack from reference to verse or from verse to reference, grade",
        " yourself honestly, and retest the verses you missed until they stick.",
        " Make your own packs in the editor and print them to carry with you.",
    };
    // The four lines fill the box's inner rows, 17 to 20.
    for (int i = 0; i < 4; ++i) ui.writeAt(17 + i, 5, padded(purpose[i], 71));
    ui.setColours(kBrightWhite, kBlue);
    ui.writeAt(23, 14, padded("     Verse Keeper version 1.0 - scripture memory cards", 56));
    ui.writeAt(
        24, 4,
        padded("  Questions, ideas and new packs: see the README that came with the program.", 76));
    ui.writeAt(25, 30, "Press Any Key to Continue");
    // Keys typed while the screen was being drawn are dropped, so that they cannot dismiss the
    // title before it is read.
    ui.flushKeyboard();
    ui.waitKey();
    ui.click();
    return app.review ? Entry::StartReview : Entry::MainMenu;
}

Entry instructionsScreen(App& app) {
    Ui& ui = app.ui;
    drawDesk(app.ui, FrameStyle::Single);
    ui.drawBox({.top = 6,
                .left = 8,
                .height = 15,
                .width = 66,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::DoubleEdges,
                .shadow = ShadowStyle::LowerRight});
    ui.setColours(kBlack, kLightGrey);
    // Each line is 64 characters, exactly the box's inner width from column 9 to 72, so no cell
    // inside needs separate filling.
    static const char* kLines[] = {
        "                     VERSE KEEPER INSTRUCTIONS                  ",
        "                                                                ",
        "  This program has been designed to help you memorize the Word  ",
        "  of God.  You can work from REFERENCE to VERSE or from VERSE   ",
        "  to REFERENCE.  If choosing the reference to verse mode, the   ",
        "  reference will appear on the screen while you say the verse   ",
        "  outloud; the same is true for verse to reference. Then press  ",
        "  any key to see the correct answer.  You will be asked to in-  ",
        "  put whether you answered correctly.  All missed verses can    ",
        "  be retested from the Main Menu.  An INSTANT review of a verse ",
        "  is also available. May this program build you up in the faith ",
        "  and in the knowledge of Our Lord and God -- Jesus Christ.     ",
    };
    for (int i = 0; i < 12; ++i) {
        ui.setCursor(7 + i, 9);
        ui.writeLine(kLines[i]);
    }
    ui.waitKeyClick();
    ui.setColours(kLightGrey, kBlack);
    // Returning MainMenu rather than MainMenuRedraw runs menuPreamble again, which clears the
    // screen and reseeds the random numbers.
    return Entry::MainMenu;
}

}  // namespace vk
