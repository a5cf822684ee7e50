#include "editor/editor.h"
#include "editor/field_editor.h"
#include "packs/pack_selection.h"
#include "packs/pack_shape.h"
#include "records/card_text.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "text/unicode_text.h"

namespace vk {

namespace {

constexpr int kPackNameWidth = 14;
constexpr int kFirstLineRow = 3;  // of the card screen: the header and an empty row above
// The first correction's prompt: below the seven lines, an empty row and the question.
constexpr int kCorrectionRow = kFirstLineRow + 7 + 2;
// The two rows a correction blanks when it is done: a line refused is told there meanwhile.
constexpr int kRefusalRow = 21;

const char* linePrompt(int line) {
    return line == 1 ? "Reference : " : ": ";
}

}  // namespace

void openPackForEdit(App& app) {
    SessionState& s = app.s;
    s.editPackName = editNameField(app.ui, kPackNameWidth);
    // A *.PKU name makes or opens a Unicode pack; any other a classic one, as ever.
    s.editPackKind = packKindOf(s.editPackName).value_or(PackKind::Classic);
    try {
        // Never the read-only fallback: the user is about to type cards that must be
        // written, so a pack that cannot take them is refused before the first one. A new
        // Unicode pack is made with its first card; a classic one at once, as ever.
        const NewFile newFile =
            s.editPackKind == PackKind::Unicode ? NewFile::WithFirstRecord : NewFile::Empty;
        s.editPackFile = RecordFile::open(s.editPackName, Access::ReadWrite,
                                          recordLength(s.editPackKind), newFile);
        s.editPackFile->lockForEditing();
    } catch (const DanglingLink&) {
        s.editPackFile.reset();
        throw;  // review asks again; card entry lets the handler refuse it as error 64
    } catch (const FileError& failure) {
        s.editPackFile.reset();
        handleFailure(app, Operation::OpenEditPack, failure);
    }
    s.editCardCount = recordCount(s.editPackKind, s.editPackFile->length());
}

void refuseUnlessPackShaped(App& app) {
    SessionState& s = app.s;
    if (isPackShaped(*s.editPackFile, s.editPackKind)) return;
    s.editPackFile.reset();
    handleFailure(app, Operation::OpenEditPack, FileError(errorKind::kBadFileName));
}

std::string enterCardLine(App& app, int line) {
    const bool reference = line == 1;
    const int width = reference ? kReferenceWidth : kVerseWidth;
    app.ui.write(linePrompt(line));
    if (app.s.editPackKind == PackKind::Unicode) {
        const std::string text =
            editUnicodeField(app.ui, reference ? kUnicodeReferenceLimits : kUnicodeLineLimits);
        return fillToColumns(text, width);
    }
    std::string text = editField(app.ui, width, false);
    text.resize(width, ' ');
    return text;
}

TextForm editTextForm(const SessionState& s) {
    return s.editPackKind == PackKind::Unicode ? TextForm::Utf8 : TextForm::CodePage437;
}

void correctLine(App& app) {
    Ui& ui = app.ui;
    int line = 0;
    while (true) {
        ui.setColours(kBrightWhite, kBlue);
        ui.write("Enter Line Number to Edit >>> ");
        line = waitForKey(ui).keyValue;
        if (line >= 1 && line <= 7) break;
        ui.beep();
        ui.setCursor(ui.screen().cursorRow(), 1);
    }
    ui.writeLine(numberText(line));
    app.s.cardLines[line] = enterCardLine(app, line);
    app.s.typedLines[line] = true;
    ui.setCursor(21, 1);
    ui.writeLine(std::string(72, ' '));
    ui.setCursor(22, 1);
    ui.writeLine(std::string(72, ' '));
}

std::optional<std::string> writeCard(App& app) {
    SessionState& s = app.s;
    TypedFields typed;
    for (int line = 1; line <= 7; ++line)
        if (s.typedLines[line]) typed[line - 1] = s.cardLines[line];
    EditedRecord record = editedRecord(s.editPackKind, s.editRecord, typed);
    if (!record)
        return "LINE" + numberText(record.field + 1) + "not written: " + record.refusal->message;
    // One write of the whole record, durable before the next screen is shown.
    s.editPackFile->writeRecord(s.currentCard, record.bytes);
    s.editRecord = std::move(record.bytes);
    s.typedLines = {};
    return std::nullopt;
}

void tellRefusal(App& app, const std::string& refusal) {
    Ui& ui = app.ui;
    const int row = ui.screen().cursorRow();
    const int column = ui.screen().cursorColumn();
    ui.beep();
    ui.setColours(kBrightWhite, kBlue);
    ui.writeAt(kRefusalRow, 1, std::string(72, ' '));
    ui.writeAt(kRefusalRow, 1, std::string(unicode::startWithin(refusal, 72)), TextForm::Utf8);
    ui.setCursor(row, column);
}

namespace {

// Before a further correction: the card as corrected so far in the rows it was typed in
// (rows 3 to 9), the last correction and its question cleared (rows 12 to 25), and the
// cursor where the first correction began. Each correction then takes the first one's rows
// and its question stands on row 24 again; asked where a correction leaves the cursor, the
// question would scroll onto the line just typed and hide it.
void showCorrectedCard(App& app) {
    Ui& ui = app.ui;
    for (int line = 1; line <= 7; ++line) {
        ui.setCursor(kFirstLineRow + line - 1, 1);
        ui.write("LINE" + numberText(line) + linePrompt(line));
        ui.write(app.s.cardLines[line], editTextForm(app.s));
    }
    for (int row = kCorrectionRow; row <= kRows; ++row)
        ui.writeAt(row, 1, std::string(kColumns, ' '));
    ui.setCursor(kCorrectionRow, 1);
}

// A partial last record long enough to count as a card ends before the record the next
// card is appended as: left so, the gap would read as NUL bytes inside that card. It is
// filled out first as the drill already reads it, its missing part the spaces and
// separators of a blank record.
void completePartialRecord(RecordFile& file, PackKind kind) {
    const std::int64_t length = file.length();
    const std::int64_t count = recordCount(kind, length);
    const int recordBytes = recordLength(kind);
    if (count * recordBytes <= length) return;
    std::string record =
        file.readBytes((count - 1) * recordBytes, static_cast<std::size_t>(recordBytes));
    record += editedRecord(kind, "", {}).bytes.substr(record.size());
    file.writeRecord(count, record);
}

}  // namespace

Entry enterCard(App& app) {
    Ui& ui = app.ui;
    SessionState& s = app.s;
    showPackListingScreen(app, Operation::EntryListing);
    ui.writeLine();
    ui.write("Name of Verse Keeper Packet to Edit: ");
    try {
        openPackForEdit(app);
    } catch (const DanglingLink& link) {
        handleFailure(app, Operation::OpenEditPack, link);  // error 64: the edit menu
    }
    refuseUnlessPackShaped(app);
    s.currentCard = s.editCardCount + 1;
    while (true) {
        ui.clearScreen();
        ui.writeLine(s.editPackName + " - Scripture Card #" + numberText(s.currentCard),
                     TextForm::Utf8);
        ui.writeLine();
        s.editRecord.clear();
        for (int line = 1; line <= 7; ++line) {
            ui.write("LINE" + numberText(line));
            s.cardLines[line] = enterCardLine(app, line);
            s.typedLines[line] = true;
            ui.writeLine();
        }
        for (bool corrected = false;; corrected = true) {
            ui.writeLine();
            ui.write("Is everything correct ? ");
            std::optional<std::string> refusal;
            if (askYesNo(ui)) {
                completePartialRecord(*s.editPackFile, s.editPackKind);
                refusal = writeCard(app);
                if (!refusal) break;
            }
            // A line its field cannot hold is corrected as after "N", told why.
            if (corrected)
                showCorrectedCard(app);
            else
                ui.writeLine();
            if (refusal) tellRefusal(app, *refusal);
            correctLine(app);
        }
        ui.writeLine();
        ui.write("Any more verses ");
        if (!askYesNo(ui)) break;
        ++s.currentCard;
    }
    ui.beep();
    s.editPackFile->close();
    s.editPackFile.reset();
    return Entry::EditMenu;
}

}  // namespace vk
