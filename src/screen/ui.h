#pragma once
// What every screen works with: the cell screen, the keyboard with its F1 exit, the
// tones and the pauses. Output reaches the terminal only when the program waits.
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "screen/box.h"
#include "screen/cell_screen.h"

namespace vk {

// Thrown at a step boundary when the F1 exit (or a request to quit) is pending; it
// unwinds whatever runs to the dispatch loop, which goes on with the exit.
struct ExitRequested {};

// The counted idle loops of the program, by their step counts.
enum class Pause {
    DrawAttempt,  // 199 steps, before each card draw
    BoxStep,      // 499 steps, between the passes of a growing box
    Short,        // 15000 steps, after a direction-screen message
    Message,      // 19000 steps, messagePause
};

Micros pauseLength(Pause pause);

class Ui {
  public:
    Ui(Console& console, Clock& clock, ToneDevice& tones);

    CellScreen& screen() { return screen_; }
    const CellScreen& screen() const { return screen_; }
    Clock& clock() { return clock_; }

    // Text output; each is a step at which the F1 exit is served.
    void setCursor(int row, int column) { screen_.setCursor(row, column); }
    void setColours(int foreground, int background) { screen_.setColours(foreground, background); }
    void setColours(int foreground, int background, int border);
    void setForeground(int foreground) { screen_.setForeground(foreground); }
    void write(std::string_view text);
    void writeLine(std::string_view text = {});
    void writeAt(int row, int column, std::string_view text);
    // The same in a chosen form: a Unicode pack's texts are written as UTF-8.
    void write(std::string_view text, TextForm form);
    void writeLine(std::string_view text, TextForm form);
    void writeAt(int row, int column, std::string_view text, TextForm form);
    void clearScreen();
    void showCursor(bool visible) { screen_.showCursor(visible); }
    void drawBox(const ScreenBox& box);

    // Keyboard. A paste (key::isPaste) is text for a field: the waits for a key pass it over,
    // so that nothing pasted answers a question, chooses from a menu or ends a wait.
    std::string pollKey();
    void flushKeyboard();
    // Waits for the next key, taking keys typed ahead first.
    std::string waitKey();
    // The same for a field, which takes a paste as well.
    std::string waitKeyOrPaste();
    // flushKeyboard, wait for a key, then the click.
    std::string waitKeyClick();
    // A typed line at the cursor in the current colours: echo, Backspace, Enter; in UTF-8, any
    // character the terminal sends, and pastes, as far as the line has room. A line wider than
    // the screen's end shows its end. It is one step: an F1 pressed meanwhile is served when
    // the line ends.
    std::string readLine();

    // Sound.
    void tone(double hertz, double ticks);
    // The refusal tone of a field (60 Hz, 3 ticks), unless one still sounds: keys refused in a
    // burst (a paste without its marks, a key held down) are covered by the tone already
    // sounding, and none waits for it.
    void refusalTone();
    void silence();
    void beep();
    void click();

    void pause(Pause pause);

    // The F1 exit key.
    void armExitKey() { exitArmed_ = true; }
    void disarmExitKey() {
        exitArmed_ = false;
        exitPending_ = false;
    }
    bool exitKeyArmed() const { return exitArmed_; }
    // Once the program is leaving, nothing interrupts it any more.
    void stopInterrupts() { leaving_ = true; }
    // A step boundary: serves the F1 exit and quit requests. While the program only
    // writes (a printout, a load) nothing else reads the keyboard, so it is looked at
    // here too, at most once a millisecond so that those stay fast.
    void checkpoint();

    // Sends the screen to the terminal if it changed.
    void present();

  private:
    // Moves keys from the console into the queue, waiting up to `timeout`; F1 is taken
    // out here while the exit key is armed, and keys typed unseen are dropped.
    void pump(std::optional<Micros> timeout);
    void waitUntil(Micros deadline);
    // The next key typed ahead that the screen takes, or nothing; pastes are passed over
    // unless `pastes`.
    std::optional<std::string> takeQueuedKey(bool pastes = false);
    std::string waitInput(bool pastes);

    Console& console_;
    Clock& clock_;
    ToneDevice& tones_;
    CellScreen screen_;
    std::deque<std::string> keys_;
    bool exitArmed_ = false;
    bool exitPending_ = false;
    bool leaving_ = false;
    Micros toneEnd_{0};
    Micros lastLook_{0};
};

}  // namespace vk
