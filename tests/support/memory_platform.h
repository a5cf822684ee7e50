#pragma once
// The in-memory console, clock, tones and printer for tests: virtual time that moves
// only when the program waits, keys scripted at given times, everything recorded.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/printer.h"

namespace vk::test {

// Thrown into the program when a test ends while the program still waits for a key.
struct ScriptEnded {};

class VirtualClock : public Clock {
  public:
    int secondsOfMinute() override { return seconds; }
    Micros now() override { return time; }
    int seconds = 0;
    Micros time{1000000};
};

struct ToneRecord {
    double hertz;
    Micros length;
    Micros start;
};

class RecordingTones : public ToneDevice {
  public:
    explicit RecordingTones(VirtualClock& clock) : clock_(clock) {}
    void start(double hertz, Micros length) override {
        tones.push_back({hertz, length, clock_.time});
    }
    void stop() override { ++stops; }
    std::vector<ToneRecord> tones;
    int stops = 0;

  private:
    VirtualClock& clock_;
};

class MemoryConsole : public Console {
  public:
    explicit MemoryConsole(VirtualClock& clock) : clock_(clock) {}

    void present(const CellGrid& cells, CursorState cursor) override;
    std::string readKey(std::optional<Micros> timeout) override;
    bool keyUnseen() const override { return lastKeyUnseen_; }
    void bell() override { ++bells; }
    bool quitRequested() const override { return quit; }

    // Keys typed now (each character one key) or at a given virtual time.
    void type(const std::string& keys);
    // Text (UTF-8) pasted now, as a terminal in bracketed paste mode sends it: the one key
    // (key::isPaste) the key decoder makes of it.
    void paste(const std::string& text);
    void press(const std::string& keyText);
    void pressAt(Micros at, const std::string& keyText);
    // Keys (each character one key) typed now and one more key `after` later, queued
    // together so that the program cannot move the clock in between.
    void typeThenPress(const std::string& keys, Micros after, const std::string& keyText);
    // The terminal resized now, in turn with the keys typed: below 80x25 the size notice
    // stands in for the screen, and keys typed meanwhile come unseen.
    void resize(int rows, int columns);
    // The notice the terminal shows instead of the screen; empty while the screen fits.
    std::vector<std::string> notice() const;
    // Waits until the program blocks for a key with nothing left to read, or ends.
    void waitIdle();
    // Ends the script: the program's next wait for a key throws ScriptEnded.
    void endScript();
    void programEnded();

    CellGrid presented{};
    std::deque<CellGrid> history;  // the last frames presented, newest last
    CursorState presentedCursor{};
    int presents = 0;
    Micros presentTime{0};  // how long each frame takes to reach the terminal
    int bells = 0;
    std::atomic<bool> quit{false};  // a hang-up or a signal to end
    int untimedWaits = 0;

  private:
    struct Scripted {
        Micros at;
        std::string key;  // empty for a resize
        int rows = kRows;
        int columns = kColumns;
    };
    bool tooSmall() const { return rows_ < kRows || columns_ < kColumns; }
    VirtualClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Scripted> script_;
    bool idle_ = false;
    bool ended_ = false;
    bool programDone_ = false;
    int rows_ = kRows;
    int columns_ = kColumns;
    bool lastKeyUnseen_ = false;  // read by the program's thread only
};

class RecordingPrinter : public Printer {
  public:
    using Printer::sendLine;
    void sendLine(const std::string& text, PrintText form) override;
    void finishJob() override;
    void discardJob() override {
        pending.clear();
        pendingForms.clear();
    }
    std::vector<std::string> pending;            // lines of the job in progress
    std::vector<PrintText> pendingForms;         // and their forms
    std::vector<std::vector<std::string>> jobs;  // finished jobs
    std::vector<std::vector<PrintText>> jobForms;
    bool offline = false;
    // A slow printer: each line takes this long on the clock.
    VirtualClock* clock = nullptr;
    Micros lineTime{0};
    int linesSent = 0;
    int failAfterLines = -1;  // a printer that fails after this many lines
    int failKind = 27;
};

}  // namespace vk::test
