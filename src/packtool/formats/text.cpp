/*
 * Reads cards one at a time and writes them in the same layout. The import loop passes over blank
 * lines and comments, then hands oneCard a reader that feeds the card's lines to the builder.
 * After a refusal it skips to the next blank line, so that reading resumes between cards. The line
 * buffers are reused from card to card.
 */
#include "packtool/formats/text.h"

#include "packtool/formats/card_builder.h"
#include "packtool/formats/output.h"

namespace vk::packtool::formats {

void importText(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    Cursor in(utf8);
    CardBuilder builder(options);
    const Converter& convert = builder.convert();
    Sources line;
    std::vector<std::pair<Glyphs, Place>> kept;
    Glyphs verse;
    while (!in.atEnd()) {
        sink.consumed(in.offset());
        if (in.lineIsBlank()) {
            in.skipLine();
            continue;
        }
        if (in.peekByte() == '#') {  // a comment, read only for its UTF-8
            try {
                in.takeLine(line);
            } catch (Refusal& refusal) {
                sink.refused(std::move(refusal.error));
                in.skipLine();
            }
            continue;
        }
        // Taken before takeLine moves on: an empty verse is refused at this line.
        const int first = in.place().line;
        const std::size_t start = in.offset();
        const bool accepted = oneCard(sink, [&]() -> std::optional<Card> {
            in.takeLine(line);
            builder.start(convert.glyphsOf(line, Field::Reference), Place{first, 0});
            kept.clear();
            verse.clear();
            while (!in.atEnd() && !in.lineIsBlank()) {
                const int number = in.place().line;
                in.takeLine(line);
                if (options.keepLines) {
                    kept.emplace_back(convert.glyphsOf(line, Field::Line), Place{number, 1});
                } else {
                    // A line break becomes a space, so that the words around it stay apart. It
                    // needs no place, since wrapped reports only those of other characters.
                    if (!verse.empty()) verse.push_back({' ', {}});
                    convert.append(line, Field::Verse, verse);
                }
            }
            if (options.keepLines)
                builder.keptLines(kept);
            else
                builder.wrapped(verse, Place{first, 0});
            return builder.card();
        });
        // A refusal can leave the cursor inside a line, whose rest might pass for a blank one and
        // end the skipping early, so that line is finished first.
        if (accepted) continue;
        // The rest of a refused card is not read.
        if (!in.atLineStart() || in.offset() == start) in.skipLine();
        while (!in.atEnd() && !in.lineIsBlank()) in.skipLine();
    }
}

void writeText(const Card& card, bool unicode, bool first, std::string& out) {
    if (!first) out += '\n';
    out.append(shownUtf8(card.reference, unicode)).append("\n");
    std::size_t used = card.lines.size();
    while (used > 0 && trimmedUtf8(card.lines[used - 1], unicode).empty()) --used;
    for (std::size_t k = 0; k < used; ++k)
        out.append(shownUtf8(card.lines[k], unicode)).append("\n");
}

}  // namespace vk::packtool::formats
