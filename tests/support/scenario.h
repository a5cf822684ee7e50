#pragma once
// The whole program against the in-memory console, in a temporary working folder.
#include <filesystem>
#include <string>
#include <thread>

#include "memory_platform.h"
#include "platform/history_file.h"
#include "program/app.h"

namespace vk::test {

std::filesystem::path makeScenarioFolder();

class Scenario {
    // First of all: the history file lives in the working folder.
    std::filesystem::path previous_ = std::filesystem::current_path();
    std::filesystem::path dir_ = makeScenarioFolder();

  public:
    Scenario();
    ~Scenario();

    // Starts the program at its entry point (the title screen) or at a given entry.
    void start();
    void startAt(Entry first);

    void type(const std::string& keys) { console.type(keys); }
    // Text pasted in bracketed paste mode (one key, key::isPaste), then settle.
    void paste(const std::string& text) {
        console.paste(text);
        settle();
    }
    void press(const std::string& keyText) { console.press(keyText); }
    // Lets the program run until it waits for a key with none left, or ends.
    void settle() { console.waitIdle(); }
    // type + settle
    void keys(const std::string& keys) {
        type(keys);
        settle();
    }
    bool ended() const { return ended_; }
    // Text as a UTF-8 terminal sends it, each key as the key decoder makes it: a character of
    // code page 437 its code, any other its own UTF-8 text.
    void typeUtf8(const std::string& text);
    void keysUtf8(const std::string& text) {
        typeUtf8(text);
        settle();
    }

    // What the terminal shows.
    std::string row(int r) const;
    std::string text(int r, int column, int length) const;
    int attribute(int r, int column) const;
    std::string screenText() const;
    // The text of one frame at a place.
    static std::string textOf(const CellGrid& frame, int r, int column, int length);
    // Whether one of the recent frames showed `text` there (a message held by a pause).
    bool shown(int r, int column, const std::string& text) const;

    // Files of the working folder.
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    void writeFile(const std::string& name, const std::string& bytes) const;
    std::string readFile(const std::string& name) const;
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    VirtualClock clock;
    MemoryConsole console{clock};
    RecordingTones tones{clock};
    RecordingPrinter printer;
    Ui ui{console, clock, tones};
    // The grade history, as XDG_STATE_HOME pointing into the working folder would place it.
    const std::filesystem::path historyPath = dir_ / "state" / "versekit" / "history.tsv";
    HistoryFile history{historyPath.string()};
    App app{ui, printer, &history};

  private:
    std::thread program_;
    bool ended_ = false;
};

// A pack record from a reference and up to six verse lines.
std::string packRecord(const std::string& reference, std::vector<std::string> lines = {});
// A card with the given reference and first verse line, and a second and sixth line.
std::string packCard(const std::string& reference, const std::string& firstLine);
// A pack of cards "REF 1" / "verse 1", "REF 2" / "verse 2", ...
std::string packOf(int cards);
// A record of a Unicode pack (1,746 bytes) from UTF-8 texts the format allows.
std::string unicodeRecord(const std::string& reference, std::vector<std::string> lines = {});

}  // namespace vk::test
