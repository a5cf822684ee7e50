// The reflow of a verse into the six lines of 70 of a card.
#include <array>

#include "packtool/formats/card_builder.h"

namespace vk::packtool::formats {

void CardBuilder::wrapped(const Glyphs& verse, Place where) {
    const bool unicode = options_.unicode;
    std::size_t used = 0;                   // lines
    std::array<int, kLineCount> columns{};  // of each line
    auto startLine = [&used, unicode](Place at) {
        if (used == kLineCount)
            refuse(at, unicode ? "verse longer than six lines of 70 columns"
                               : "verse longer than six lines of 70 characters");
        ++used;
    };
    std::size_t k = 0;
    while (k < verse.size()) {
        if (verse[k].code == ' ') {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < verse.size() && verse[end].code != ' ') ++end;
        const int length = columnsOf(verse, k, end, unicode);
        if (used > 0 && columns[used - 1] + 1 + length <= kVerseWidth) {
            card_.lines[used - 1] += ' ';
            appendBytes(card_.lines[used - 1], verse, k, end, unicode);
            columns[used - 1] += 1 + length;
        } else {
            // A piece ends before the character that does not fit; a mark takes no
            // column and stays with the character before it.
            for (std::size_t piece = k; piece < end;) {
                const std::size_t next = firstPast(verse, piece, end, kVerseWidth, unicode);
                startLine(verse[piece].place);
                appendBytes(card_.lines[used - 1], verse, piece, next, unicode);
                columns[used - 1] = columnsOf(verse, piece, next, unicode);
                piece = next;
            }
        }
        k = end;
    }
    if (used == 0 && !options_.keepLines) refuse(where, "empty verse");
}

}  // namespace vk::packtool::formats
