#include "packs/pack_selection.h"

#include "platform/record_file.h"
#include "records/card_text.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "screen/panels.h"

namespace vk {

namespace {

constexpr int kLoadingRow = 14;
constexpr int kLoadingColumn = 39;

void drawHelpBox(App& app) {
    Ui& ui = app.ui;
    ui.drawBox({.top = 18,
                .left = 9,
                .height = 6,
                .width = 65,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::Single,
                .shadow = ShadowStyle::LowerRight});
    ui.setColours(kBlack, kLightGrey);
    ui.setCursor(19, 11);
    ui.writeLine("Memory Pack files must be in the same Drive and/or Directory");
    ui.setCursor(20, 11);
    ui.writeLine("as the VERSEKIT program.  Select from the PAK files listed");
    ui.setCursor(21, 11);
    ui.writeLine("above by typing the complete file name (i.e., WORD.PAK)");
}

void drawLoadingScreen(App& app) {
    Ui& ui = app.ui;
    drawDesk(app.ui, FrameStyle::Single);
    drawStatusPanel(ui);
    ui.setCursor(13, 9);
    ui.writeLine("                       Loading " + app.s.packName, TextForm::Utf8);
    // The program does not wait here, so the loading screen is sent now: otherwise the
    // next screen would replace it before it was ever seen.
    ui.present();
}

// Reads the records into the card arrays; a pack of more than the arrays hold loads
// its first cards and the file stays as it is.
void loadCards(App& app, int records) {
    Ui& ui = app.ui;
    SessionState& s = app.s;
    const int toLoad = std::min(records, kCardCapacity);
    const bool unicode = s.packKind == PackKind::Unicode;
    if (unicode) s.cardRecord.assign(kCardCapacity + 1, std::string());
    for (int i = 1; i <= toLoad; ++i) {
        std::string record = s.packFile->readRecord(i);
        CardTexts texts = cardTextsOf(s.packKind, record);
        s.cardRef[i] = std::move(texts.reference);
        s.cardLine[i] = std::move(texts.lines);
        if (unicode) s.cardRecord[i] = std::move(record);
        ui.setColours(kRed, kLightGrey);
        ui.setCursor(kLoadingRow, kLoadingColumn);
        ui.writeLine(numberText(i));
        ui.present();  // each number in turn, a few bytes each
        ui.setColours(kYellow, kBlack);
    }
    s.cardCount = toLoad;
    s.cardOrigin.clear();  // the cards are this pack's now, not those of a review
}

}  // namespace

void packSelection(App& app) {
    Ui& ui = app.ui;
    SessionState& s = app.s;
    while (true) {
        showPackListingScreen(app, Operation::SelectionListing);
        drawHelpBox(app);
        ui.setColours(kRed, kLightGrey);
        ui.setCursor(22, 25);
        ui.write("Memory Pack Name? ");
        s.packName = ui.readLine();
        // A *.PKU name is a Unicode pack; any other is read as a classic one, as ever.
        s.packKind = packKindOf(s.packName).value_or(PackKind::Classic);
        ui.setColours(kLightGrey, kBlack);
        drawLoadingScreen(app);
        try {
            if (s.packFile) throw FileError(errorKind::kFileAlreadyOpen);
            s.packFile =
                RecordFile::open(s.packName, Access::ReadWriteOrReadOnly, recordLength(s.packKind));
        } catch (const DanglingLink&) {
            continue;  // like a name with no file: asked again, nothing created
        } catch (const FileError& failure) {
            handleFailure(app, Operation::OpenPackFile, failure);
            continue;  // the damaged-pack message: the selection from the start
        }
        if (s.packFile->length() == 0) {
            // Only the very file opened, by its own name, is deleted: never a file that
            // replaced it meanwhile, nor an empty pack a link points to.
            const bool deletable = s.packFile->isNamedBy(s.packName);
            try {
                s.packFile.reset();
                if (deletable) deleteFile(s.packName);
            } catch (const FileError& failure) {
                handleFailure(app, Operation::DeleteEmptyPack, failure);
            }
            continue;
        }
        loadCards(app, static_cast<int>(std::min<std::int64_t>(
                           recordCount(s.packKind, s.packFile->length()), kCardCapacity)));
        return;
    }
}

}  // namespace vk
