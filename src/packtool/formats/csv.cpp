/*
 * Reads and writes cards as records of two fields, reference and verse. CsvReader cuts the input
 * into records of placed characters, and importCsv sends each through the converter and the card
 * builder, one card or one refusal at a time, a header aside. The cursor is shared by the reader
 * and the import loop: the loop uses its position after a refusal to decide whether the rest of a
 * line has to be skipped.
 */
#include "packtool/formats/csv.h"

#include <vector>

#include "packtool/formats/card_builder.h"
#include "packtool/formats/output.h"
#include "packtool/formats/spreadsheet.h"

namespace vk::packtool::formats {
namespace {

struct CsvRecord {
    // The line the record starts on, which a quoted field with line ends in it may leave far
    // behind.
    int line = 0;
    std::vector<Sources> fields;
    // commas[k] stands between fields k and k + 1, so a record of more than two fields has a
    // commas[1] to point at.
    std::vector<Place> commas;
};

class CsvReader {
  public:
    explicit CsvReader(Cursor& in) : in_(in) {}

    // Skips blank lines; false at the end.
    bool atRecord() {
        while (!in_.atEnd() && in_.lineIsBlank()) in_.skipLine();
        return !in_.atEnd();
    }

    // The record here, up to and with its line end.
    void read(CsvRecord& record) {
        record.line = in_.place().line;
        record.fields.clear();
        record.commas.clear();
        // A comma promises one more field, even an empty one: "a,b," gives three fields and two
        // commas.
        for (;;) {
            record.fields.emplace_back();
            field(record.fields.back());
            if (in_.peek() == U',') {
                record.commas.push_back(in_.take().place);
                continue;
            }
            takeLineEnd();
            return;
        }
    }

  private:
    // A "\r" without "\n" after it is no line end and stays a character of the field.
    bool atLineEnd() const {
        const auto c = in_.peek();
        return !c || *c == '\n' || (*c == '\r' && in_.peekSecond() == U'\n');
    }
    void takeLineEnd() {
        if (in_.peek() == U'\r') in_.take();
        if (!in_.atEnd()) in_.take();
    }

    // Leaves the cursor on the comma or line end after the field.
    void field(Sources& chars) {
        if (in_.peek() == U'"') {
            const Place opening = in_.take().place;
            for (;;) {
                if (in_.atEnd()) refuse(opening, "quoted field without its closing quote");
                if (in_.peek() == U'"') {
                    // Two quotes stand for one, and the second is kept: "a""b" in quotes reads as
                    // a"b. A quote with anything else after it closes the field.
                    if (in_.peekSecond() == U'"') {
                        in_.take();
                        chars.push_back(in_.take());
                        continue;
                    }
                    in_.take();
                    break;
                }
                chars.push_back(in_.take());
            }
            if (!atLineEnd() && in_.peek() != U',')
                refuse(in_.place(), "expected \",\" after a quoted field");
            return;
        }
        while (!atLineEnd() && in_.peek() != U',') {
            // A stray quote means the field was meant to be quoted, or was quoted after
            // a space; taking it literally would hide the mistake.
            if (in_.peek() == U'"') refuse(in_.place(), "quote inside an unquoted field");
            chars.push_back(in_.take());
        }
    }

    Cursor& in_;
};

// Quotes a field just when it holds a comma, a quote or a line end character, the ones field()
// would otherwise stop at or refuse.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

void importCsv(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    Cursor in(utf8);
    CsvReader reader(in);
    CardBuilder builder(options);
    const Converter& convert = builder.convert();
    CsvRecord record;
    bool first = true;
    while (reader.atRecord()) {
        sink.consumed(in.offset());
        // Only a record at the very start of the text can be a header; after a skipped blank line
        // the first record is a card like the others.
        const bool header = first && in.place().line == 1 && in.place().column == 1;
        first = false;
        const std::size_t before = in.offset();
        const bool accepted = oneCard(sink, [&]() -> std::optional<Card> {
            reader.read(record);
            // No card and no refusal: oneCard passes nothing on and still returns true.
            if (header && record.fields.size() == 2 &&
                namesColumns(record.fields[0], record.fields[1]))
                return std::nullopt;
            const Place where{record.line, 0};
            if (record.fields.size() < 2) refuse(where, "expected reference,verse");
            if (record.fields.size() > 2) refuse(record.commas[1], "expected reference,verse");
            builder.start(convert.glyphsOf(record.fields[0], Field::Reference), where);
            builder.wrapped(convert.glyphsOf(record.fields[1], Field::Verse), where);
            return builder.card();
        });
        // A refusal before the line was taken (invalid UTF-8 at its start) moves on too.
        if (!accepted && (in.offset() == before || !in.atLineStart())) in.skipLine();
    }
}

void writeCsv(const Card& card, bool unicode, bool first, std::string& out) {
    const std::string reference = shownUtf8(card.reference, unicode);
    const std::string verse = oneLineVerse(card, unicode);
    // importCsv looks for a header in the first record alone, so with this line in front the card
    // itself is not taken for one.
    if (first && readsAsHeader(reference, verse)) out += "reference,verse\r\n";
    out.append(csvField(reference)).append(",").append(csvField(verse)).append("\r\n");
}

}  // namespace vk::packtool::formats
