#include "screen/ui.h"

#include <cmath>

#include "formats/key_text.h"
#include "text/unicode_text.h"

namespace vk {

namespace {
constexpr double kTicksPerSecond = 18.2;
constexpr Micros kLookInterval{1000};
// A typed line's bytes at most: the longest file name the system takes.
constexpr std::size_t kLongestLine = 255;
}  // namespace

Micros pauseLength(Pause pause) {
    // Real-time lengths chosen so that the screens read as intended; the draw pause is
    // short because the last cards of a big drill need many draws.
    switch (pause) {
        case Pause::DrawAttempt:
            return Micros(20);
        case Pause::BoxStep:
            return Micros(2000);
        case Pause::Short:
            return Micros(1200000);
        case Pause::Message:
            return Micros(1500000);
    }
    return Micros(0);
}

Ui::Ui(Console& console, Clock& clock, ToneDevice& tones)
    : console_(console), clock_(clock), tones_(tones) {}

void Ui::setColours(int foreground, int background, int border) {
    screen_.setColours(foreground, background);
    screen_.setBorder(border);
}

void Ui::checkpoint() {
    if (leaving_) return;
    const Micros now = clock_.now();
    // Looking before the test below lets an F1 found just now take effect in this same call. The
    // pending flag is not cleared by the throw: later checkpoints throw again until the exit key
    // is disarmed or interrupts are stopped.
    if (now - lastLook_ >= kLookInterval) pump(Micros(0));
    if (console_.quitRequested() || exitPending_) throw ExitRequested{};
}

void Ui::write(std::string_view text) {
    checkpoint();
    screen_.writeText(text, false);
}

void Ui::writeLine(std::string_view text) {
    checkpoint();
    screen_.writeText(text, true);
}

void Ui::writeAt(int row, int column, std::string_view text) {
    setCursor(row, column);
    write(text);
}

void Ui::write(std::string_view text, TextForm form) {
    checkpoint();
    screen_.writeText(text, false, form);
}

void Ui::writeLine(std::string_view text, TextForm form) {
    checkpoint();
    screen_.writeText(text, true, form);
}

void Ui::writeAt(int row, int column, std::string_view text, TextForm form) {
    setCursor(row, column);
    write(text, form);
}

void Ui::clearScreen() {
    checkpoint();
    screen_.clearScreen();
}

void Ui::drawBox(const ScreenBox& box) {
    checkpoint();
    // The box drawing calls back between its passes; the pause presents the screen, which makes
    // the growth visible, and may throw out of a half-drawn box.
    vk::drawBox(screen_, box, [this] { pause(Pause::BoxStep); });
}

void Ui::present() {
    if (screen_.takeDirty()) console_.present(screen_.cells(), screen_.cursor());
}

void Ui::pump(std::optional<Micros> timeout) {
    lastLook_ = clock_.now();
    // A zero timeout is a mere look at the keyboard and skips the drawing, which keeps frequent
    // checkpoints cheap.
    if (!timeout || timeout->count() > 0) {
        present();
        tones_.service();
    }
    std::string k = console_.readKey(timeout);
    while (!k.empty()) {
        // A key typed at a screen that could not be seen is not acted on, then or later;
        // only the F1 exit still works, as it does not depend on what the screen shows.
        if (exitArmed_ && k == key::kF1)
            exitPending_ = true;
        else if (!console_.keyUnseen())
            keys_.push_back(k);
        // Only the first read may wait; the rest empty what has already arrived.
        k = console_.readKey(Micros(0));
    }
}

// Every key press is a key, a character the code page has no code for included: it ends a
// wait for any key, and a screen that has no use for it refuses it as it refuses others.
std::optional<std::string> Ui::takeQueuedKey(bool pastes) {
    while (!keys_.empty()) {
        std::string k = std::move(keys_.front());
        keys_.pop_front();
        if (pastes || !key::isPaste(k)) return k;
    }
    return std::nullopt;
}

std::string Ui::pollKey() {
    checkpoint();
    if (keys_.empty()) pump(Micros(0));
    // Serves an F1 that the pump above has just found. An empty result means that no key was
    // waiting.
    checkpoint();
    return takeQueuedKey().value_or(std::string());
}

void Ui::flushKeyboard() {
    checkpoint();
    // Keys still in the console must be fetched first, or they would turn up after the flush. An
    // F1 among them survives as exitPending_ and is served below.
    pump(Micros(0));
    keys_.clear();
    checkpoint();
}

std::string Ui::waitInput(bool pastes) {
    while (true) {
        checkpoint();
        if (leaving_ && console_.quitRequested()) return {};
        if (std::optional<std::string> k = takeQueuedKey(pastes)) return *k;
        pump(std::nullopt);
    }
}

std::string Ui::waitKey() {
    return waitInput(false);
}

std::string Ui::waitKeyOrPaste() {
    return waitInput(true);
}

std::string Ui::waitKeyClick() {
    flushKeyboard();
    std::string k = waitKey();
    click();
    return k;
}

std::string Ui::readLine() {
    checkpoint();
    std::string line;
    const int row = screen_.cursorRow();
    const int startColumn = screen_.cursorColumn();
    const int room = kColumns - startColumn + 1;
    int drawnColumns = 0;
    // The line as far as it fits; a longer one shows its end, the cursor after it.
    auto draw = [&] {
        const int width = unicode::columnWidth(line);
        const std::string_view shown = width <= room ? line : unicode::endWithin(line, room - 1);
        const int shownColumns = width <= room ? width : unicode::columnWidth(shown);
        screen_.setCursor(row, startColumn);
        screen_.writeText(shown, false, TextForm::Utf8);
        if (drawnColumns > shownColumns)
            screen_.writeText(std::string(drawnColumns - shownColumns, ' '), false);
        drawnColumns = shownColumns;
        screen_.setCursor(row, startColumn + shownColumns);
    };
    screen_.showCursor(true);
    while (true) {
        while (keys_.empty() && !console_.quitRequested()) pump(std::nullopt);
        if (keys_.empty()) break;
        std::string k = keys_.front();
        keys_.pop_front();
        if (k == key::kEnter) break;
        if (k == key::kBackspace) {
            if (!line.empty()) {
                line.erase(unicode::lastUnitOffset(line));
                draw();
            }
            continue;
        }
        // Every character the terminal can send, in UTF-8: a name is typed as the listing
        // shows it, in the script it is written in. A paste goes in as far as it fits.
        const std::size_t before = line.size();
        bool refused = false;
        auto add = [&](const std::string& typed) {
            const std::string character = key::typedCharacter(typed);
            if (line.size() + character.size() > kLongestLine) refused = true;
            if (!refused) line += character;
        };
        if (key::isPaste(k)) {
            for (std::string_view pasted = key::pastedText(k); !pasted.empty() && !refused;)
                add(key::takePastedKey(pasted));
        } else {
            add(k);
        }
        if (refused) console_.bell();
        if (line.size() != before) draw();
    }
    screen_.showCursor(false);
    screen_.writeText("", true);
    checkpoint();
    return line;
}

// The pump returns early when a key arrives, so the remaining time is worked out afresh until the
// deadline has passed.
void Ui::waitUntil(Micros deadline) {
    while (true) {
        checkpoint();
        Micros now = clock_.now();
        if (now >= deadline) return;
        pump(deadline - now);
    }
}

void Ui::tone(double hertz, double ticks) {
    // Waits for the previous tone, not for this one: the call returns while its own tone sounds. A
    // length of 0.01 ticks becomes 549 microseconds.
    waitUntil(toneEnd_);
    // Rounded by hand: lengths are never negative, and the maths library stays unloaded.
    auto length = Micros(static_cast<long long>(ticks / kTicksPerSecond * 1e6 + 0.5));
    tones_.start(hertz, length);
    toneEnd_ = clock_.now() + length;
}

void Ui::refusalTone() {
    if (clock_.now() < toneEnd_) return;
    tone(60, 3);
}

void Ui::silence() {
    tones_.stop();
    // Without this the next tone would still wait for the end of the one cut short.
    toneEnd_ = clock_.now();
}

void Ui::beep() {
    checkpoint();
    console_.bell();
}

void Ui::click() {
    tone(500, 0.01);
    silence();
}

void Ui::pause(Pause p) {
    waitUntil(clock_.now() + pauseLength(p));
}

}  // namespace vk
