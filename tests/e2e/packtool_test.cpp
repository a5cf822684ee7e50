// versekit-pack on a terminal: what a terminal shows of a damaged pack's texts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/grade_history.h"
#include "pty_terminal.h"
#include "records/unicode_record.h"

namespace vk::e2e {
namespace {

namespace fs = std::filesystem;

// A Unicode record whose reference holds bytes no pack should, written as they are.
std::string rawUnicodeRecord(const std::string& reference) {
    std::string bytes = buildUnicodeRecord("", {}).bytes;
    return bytes.replace(0, reference.size(), reference);
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::string padded(std::string text) {
    return text.append(80 - text.size(), ' ');
}

class PackToolTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-e2e-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        std::ofstream(dir_ / "D.PKU", std::ios::binary)
            << rawUnicodeRecord("E\x1b]0;PWNED\x07") + rawUnicodeRecord("C1 \u009b31m RED") +
                   rawUnicodeRecord("BEL\x07\x07") + rawUnicodeRecord(std::string(60, '\x1b')) +
                   rawUnicodeRecord(std::string(60, 'A'));
        std::ofstream(dir_ / "H.TSV") << kHistoryHeader << "\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The rows the terminal shows from `first` on, after the command has ended; every cell
    // of them in the terminal's own colours.
    std::vector<std::string> rowsOf(PtyTerminal& term, const std::vector<std::string>& arguments,
                                    const std::string& first, std::size_t count) {
        term.start(VERSEKIT_PACK_BINARY, dir_.string(), {}, arguments);
        EXPECT_EQ(term.waitExit(), 0) << term.dump();
        int at = 1;
        while (at <= kRows && term.row(at).rfind(first, 0) != 0) ++at;
        std::vector<std::string> rows;
        for (int r = at; r < at + static_cast<int>(count) && r <= kRows; ++r) {
            rows.push_back(term.row(r));
            for (int column = 1; column <= 80; ++column)
                EXPECT_TRUE(term.foreground(r, column) == -1 && term.background(r, column) == -1)
                    << "row " << r << ", column " << column;
        }
        return rows;
    }

    static constexpr int kRows = 90;  // the whole of stats, with its charts
    fs::path dir_;
};

// The window title stays, nothing turns red, the bell is silent: the terminal shows the
// controls by their names, and a reference too wide for its row is cut, not wrapped.
TEST_F(PackToolTerminalTest, ADamagedPacksControlsAreShownByTheirNamesWithinTheRows) {
    const std::string cut = repeated("<0x1b>", 12).substr(0, 69) + "...";
    PtyTerminal list(kRows, 80);
    const std::vector<std::string> listed = rowsOf(list, {"list", "D.PKU"}, "1 ", 6);
    const std::vector<std::string> rows = {
        padded("1       E<0x1b>]0;PWNED<0x07>"),   padded("2       C1 <U+009B>31m RED"),
        padded("3       BEL<0x07><0x07>"),         "4       " + cut,
        padded("5       " + std::string(60, 'A')), padded(""),
    };
    EXPECT_EQ(listed, rows) << list.dump();

    PtyTerminal stats(kRows, 80);
    const std::vector<std::string> table =
        rowsOf(stats,
               {"stats", "--cards", "--schedule", "leitner", "--date", "2026-12-21", "--history",
                "H.TSV", "D.PKU"},
               "REFERENCE", 7);
    const std::string history = "0/0        0/0        1/1   -           new";
    EXPECT_EQ(table, (std::vector<std::string>{
                         padded("REFERENCE       REF>VERSE  VERSE>REF  BOX   LAST ASKED  NEXT DUE"),
                         padded("E<0x1b>]0;PW... " + history),
                         padded("C1 <U+009B>3... " + history),
                         padded("BEL<0x07><0x07> " + history),
                         padded("<0x1b><0x1b>... " + history),
                         padded("AAAAAAAAAAAA... " + history),
                         padded("(asked/correct in each direction; BOX: reference to verse/verse "
                                "to reference)"),
                     }))
        << stats.dump();
}

}  // namespace
}  // namespace vk::e2e
