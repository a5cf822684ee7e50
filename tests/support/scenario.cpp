/*
 * Runs the program on a thread of its own in a temporary folder, while the test feeds it keys
 * through the console and reads the frames it drew. Those frames are read without the console's
 * lock, so a test must settle before it looks at them. The destructor ends the script and joins
 * the thread before it removes the folder. The functions at the end build pack bytes for tests to
 * write as files.
 */
#include "scenario.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "formats/key_decoder.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "shell/shell.h"
#include "text/cp437.h"
#include "text/unicode_text.h"

namespace vk::test {

std::filesystem::path makeScenarioFolder() {
    // mkdtemp writes the unique name over the XXXXXX in place, so the pattern must be a writable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "vk-scenario-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

Scenario::Scenario() {
    // The current directory belongs to the whole process, so two scenarios cannot be alive side by
    // side.
    std::filesystem::current_path(dir_);
}

Scenario::~Scenario() {
    // Must come before the join: a program blocked in readKey would otherwise never return.
    console.endScript();
    if (program_.joinable()) program_.join();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    // A test may have taken rights away from the folder, which would stop its removal. Errors go
    // to `ignored` so that the destructor does not throw.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

void Scenario::start() {
    // Call start or startAt once per scenario: assigning to a std::thread that is still joinable
    // terminates the process.
    program_ = std::thread([this] {
        try {
            startProgram(app);
        } catch (const ScriptEnded&) {
        }
        // Set before programEnded, whose lock makes the plain bool visible to a test returning
        // from settle.
        ended_ = true;
        console.programEnded();
    });
}

void Scenario::startAt(Entry first) {
    // `first` is captured by copy because startAt returns while the thread still needs it.
    program_ = std::thread([this, first] {
        try {
            runFrom(app, first);
        } catch (const ScriptEnded&) {
        }
        ended_ = true;
        console.programEnded();
    });
}

void Scenario::typeUtf8(const std::string& text) {
    std::string_view rest = text;
    std::optional<PasteInProgress> paste;
    while (!rest.empty()) {
        const KeyDecoding key = decodeKey(rest, true, true, {}, paste);
        if (!key.keyText.empty()) console.press(key.keyText);
        // Steps at least one byte, so the loop ends even when the decoder consumes nothing.
        rest.remove_prefix(std::max<std::size_t>(key.consumed, 1));
    }
}

std::string Scenario::textOf(const CellGrid& frame, int r, int column, int length) {
    std::string out;
    // Rows and columns count from 1, and the text is cut at the right edge. On 80 columns, row 2,
    // column 3 is cell 82.
    for (int c = column; c < column + length && c <= kColumns; ++c) {
        const std::size_t i = static_cast<std::size_t>((r - 1) * kColumns + (c - 1));
        if (frame.glyphOf(i) == kCodePageCell)
            out += cp437::toUtf8(std::string(1, static_cast<char>(frame[i].code)));
        else
            out += frame.glyphText(i);
    }
    return out;
}

std::string Scenario::text(int r, int column, int length) const {
    return textOf(console.presented, r, column, length);
}

std::string Scenario::row(int r) const {
    return text(r, 1, kColumns);
}

int Scenario::attribute(int r, int column) const {
    return console.presented[(r - 1) * kColumns + (column - 1)].attribute;
}

bool Scenario::shown(int r, int column, const std::string& wanted) const {
    // The length is measured in screen columns, not bytes: an accented letter may take two bytes
    // but one column.
    for (const CellGrid& frame : console.history)
        if (textOf(frame, r, column, unicode::columnWidth(wanted)) == wanted) return true;
    return false;
}

std::string Scenario::screenText() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += row(r) + "\n";
    return out;
}

void Scenario::writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
}

std::string Scenario::readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string packRecord(const std::string& reference, std::vector<std::string> lines) {
    // Fewer than six lines are filled up with empty ones; lines past the sixth are dropped.
    lines.resize(6);
    std::array<std::string, 6> fixed;
    for (int k = 0; k < 6; ++k) fixed[k] = lines[k];
    return buildRecord(reference, fixed);
}

std::string packCard(const std::string& reference, const std::string& firstLine) {
    return packRecord(reference, {firstLine, "second line", "", "", "", "sixth line"});
}

std::string packOf(int cards) {
    std::string bytes;
    for (int i = 1; i <= cards; ++i)
        bytes += packCard("REF " + std::to_string(i), "verse " + std::to_string(i));
    return bytes;
}

std::string unicodeRecord(const std::string& reference, std::vector<std::string> lines) {
    lines.resize(6);
    std::array<std::string, 6> fixed;
    for (int k = 0; k < 6; ++k) fixed[k] = lines[k];
    UnicodeRecordResult built = buildUnicodeRecord(reference, fixed);
    // A refused text throws here, so that no test goes on with a record that was not built.
    if (!built) throw std::invalid_argument(built.refusal->message);
    return built.bytes;
}

}  // namespace vk::test
