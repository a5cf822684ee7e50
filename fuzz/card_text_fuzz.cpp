// A Unicode pack's record as the screens show it and the editor writes it back, and any
// bytes written as UTF-8 on the cell screen: every shown field fills exactly its columns with
// what the format allows, written back untouched its fields keep their bytes, retyped and
// read again it stays as it is, and no half of a wide character is ever left alone on the
// screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/card_text.h"
#include "screen/cell_screen.h"
#include "text/terminal_width.h"
#include "text/unicode_text.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void checkShown(std::string_view shown, const vk::unicode::FieldLimits& limits) {
    check(vk::unicode::isValidUtf8(shown));
    check(vk::unicode::columnWidth(shown) == limits.columns);
    check(!vk::checkUnicodeField(shown, limits));
}

std::array<std::string, 6> linesOf(const vk::CardTexts& texts) {
    std::array<std::string, 6> lines;
    for (int k = 0; k < 6; ++k) {
        check(!texts.lines[k].empty() && texts.lines[k][0] == vk::kLineSeparator);
        lines[k] = texts.lines[k].substr(1);
    }
    return lines;
}

vk::TypedFields retyped(const std::string& reference, const std::array<std::string, 6>& lines) {
    vk::TypedFields typed;
    typed[0] = reference;
    for (int k = 0; k < 6; ++k) typed[k + 1] = lines[k];
    return typed;
}

// Every continuation stands right of a glyph or of another continuation, and a glyph takes
// as many cells as the terminal gives its text; every cell shows valid UTF-8.
void checkScreen(const vk::CellScreen& screen) {
    for (int r = 1; r <= vk::kRows; ++r) {
        for (int c = 1; c <= vk::kColumns; ++c) {
            const std::uint16_t glyph = screen.glyphNumberAt(r, c);
            if (glyph == vk::kWideContinuation) {
                check(c > 1 && screen.glyphNumberAt(r, c - 1) != vk::kCodePageCell);
            } else if (glyph != vk::kCodePageCell) {
                check(glyph <= screen.cells().glyphs.size());
                const std::string_view text = screen.glyphAt(r, c);
                check(vk::unicode::isValidUtf8(text));
                int span = 1;
                while (c + span <= vk::kColumns &&
                       screen.glyphNumberAt(r, c + span) == vk::kWideContinuation)
                    ++span;
                int columns = 0;
                for (std::size_t i = 0; i < text.size();) {
                    const vk::unicode::TerminalCell cell = vk::unicode::terminalCellAt(text, i);
                    columns += cell.width;
                    i += cell.length;
                }
                check(columns == span);
            }
        }
        check(vk::unicode::isValidUtf8(screen.textRow(r)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string record(bytes.substr(0, vk::kUnicodeRecordLength));

    const vk::CardTexts texts = vk::cardTextsOf(vk::PackKind::Unicode, record);
    checkShown(texts.reference, vk::kUnicodeReferenceLimits);
    const std::array<std::string, 6> lines = linesOf(texts);
    for (const std::string& line : lines) checkShown(line, vk::kUnicodeLineLimits);

    // Written back untouched, the record's fields are the bytes it had. Every field retyped as
    // shown: a record the format allows, or refused (a shown text may not fit once composed),
    // never cut; a second round changes nothing.
    std::string padded = record;
    padded.resize(vk::kUnicodeRecordLength, ' ');
    const vk::EditedRecord untouched = vk::editedRecord(vk::PackKind::Unicode, record, {});
    check(untouched && untouched.bytes.size() == padded.size());
    for (std::size_t i = 0; i < padded.size(); ++i)
        check(untouched.bytes[i] == padded[i] || untouched.bytes[i] == vk::kLineSeparator);
    const vk::EditedRecord written =
        vk::editedRecord(vk::PackKind::Unicode, record, retyped(texts.reference, lines));
    if (written) {
        check(written.bytes.size() == static_cast<std::size_t>(vk::kUnicodeRecordLength));
        check(vk::isUnicodePackShaped(written.bytes));
        const vk::CardTexts again = vk::cardTextsOf(vk::PackKind::Unicode, written.bytes);
        check(vk::editedRecord(vk::PackKind::Unicode, written.bytes,
                               retyped(again.reference, linesOf(again)))
                  .bytes == written.bytes);
    } else {
        check(written.refusal->fault == vk::unicode::TextFault::TooLong);
    }

    // The shown texts on the screen take exactly their columns; any bytes keep it whole.
    vk::CellScreen screen;
    const int column = 1 + data[0] % 10;
    screen.setCursor(3, column);
    screen.writeUtf8(texts.reference, false);
    check(screen.cursorColumn() == column + vk::kReferenceWidth);
    for (int k = 0; k < 6; ++k) {
        screen.setCursor(4 + k, column);
        screen.writeUtf8(lines[k], false);
        check(screen.cursorColumn() == column + vk::kVerseWidth);
    }
    screen.setCursor(1 + data[0] % vk::kRows, 1 + (data[0] >> 3) % vk::kColumns);
    screen.writeUtf8(bytes.substr(0, 4096), (data[0] & 1) != 0);
    screen.setCursor(5, 1 + data[0] % vk::kColumns);
    screen.writeText(bytes.substr(0, 40), false);
    checkScreen(screen);
    return 0;
}
