/*
 * Reads and writes cards as lines of tab-separated text. Import walks the text with one cursor,
 * passes over blank lines, splits each other line at its single tab and hands the halves to a card
 * builder inside oneCard, so a refusal costs one line and not the whole import.
 */
#include "packtool/formats/tsv.h"

#include "packtool/formats/card_builder.h"
#include "packtool/formats/output.h"
#include "packtool/formats/spreadsheet.h"

namespace vk::packtool::formats {

void importTsv(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    Cursor in(utf8);
    CardBuilder builder(options);
    const Converter& convert = builder.convert();
    Sources line;
    std::vector<std::size_t> tabs;
    while (!in.atEnd()) {
        sink.consumed(in.offset());
        if (in.lineIsBlank()) {
            in.skipLine();
            continue;
        }
        const int number = in.place().line;
        const std::size_t before = in.offset();
        const bool accepted = oneCard(sink, [&]() -> std::optional<Card> {
            in.takeLine(line);
            const SourceSpan chars(line);
            // The vector is shared by all lines, so tabs left from the line before would be
            // counted again.
            tabs.clear();
            for (std::size_t k = 0; k < chars.size(); ++k)
                if (chars[k].code == '\t') tabs.push_back(k);
            if (number == 1 && tabs.size() == 1 &&
                namesColumns(chars.first(tabs[0]), chars.subspan(tabs[0] + 1)))
                return std::nullopt;
            if (tabs.empty()) refuse({number, 0}, "expected reference<TAB>verse");
            // Points at the second tab: "a<TAB>b<TAB>c" has tabs at 1 and 3, and 3 is reported.
            if (tabs.size() > 1) refuse(chars[tabs[1]].place, "expected reference<TAB>verse");
            const Place where{number, 0};
            builder.start(convert.glyphsOf(chars.first(tabs[0]), Field::Reference), where);
            builder.wrapped(convert.glyphsOf(chars.subspan(tabs[0] + 1), Field::Verse), where);
            return builder.card();
        });
        // A refusal before the line was taken (invalid UTF-8 at its start) moves on too.
        if (!accepted && (in.offset() == before || !in.atLineStart())) in.skipLine();
    }
}

void writeTsv(const Card& card, bool unicode, bool first, std::string& out) {
    const std::string reference = shownUtf8(card.reference, unicode);
    const std::string verse = oneLineVerse(card, unicode);
    // A first card that reads as the header line would be skipped on import.
    if (first && readsAsHeader(reference, verse)) out += "reference\tverse\n";
    out.append(reference).append("\t").append(verse).append("\n");
}

}  // namespace vk::packtool::formats
