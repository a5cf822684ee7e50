#include "packtool/formats/crib.h"

#include <vector>

#include "packtool/formats/output.h"
#include "text/unicode_text.h"
#include "text/utf8.h"
#include "text/words.h"

namespace vk::packtool::formats {
namespace {

bool isCribSpace(std::string_view text, std::size_t at, std::size_t& length, bool unicode) {
    if (!unicode) {
        length = 1;
        return words::isSpace(static_cast<unsigned char>(text[at]));
    }
    const utf8::Decoded d = utf8::decodeNext(text.substr(at));
    length = d.length;
    return unicode::isSpace(d.codePoint) || d.codePoint == U'\t';
}

// What stands between two words, each run of spaces one space, none before the first word.
void appendBetween(std::string& crib, std::string_view text, bool unicode) {
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        if (!isCribSpace(text, at, length, unicode)) {
            crib += text.substr(at, length);
        } else if (!crib.empty() && crib.back() != ' ') {
            crib += ' ';
        }
    }
}

}  // namespace

// The words are those the drill's typed check asks: each becomes its first letter or digit
// (with its marks), inside the punctuation around it; what is no word stays as it is.
std::string cribLine(std::string_view line, bool unicode) {
    const std::vector<words::TextWord> words =
        unicode ? words::utf8Words(line) : words::codePageWords(line);
    std::string crib;
    std::size_t at = 0;
    for (const words::TextWord& word : words) {
        const auto start = static_cast<std::size_t>(word.start);
        appendBetween(crib, line.substr(at, start - at), unicode);
        crib += line.substr(start, static_cast<std::size_t>(word.firstLength));
        at = start + static_cast<std::size_t>(word.length);
    }
    appendBetween(crib, line.substr(at), unicode);
    return crib;
}

void writeCrib(const Card& card, bool unicode, bool first, std::string& out) {
    if (!first) out += '\n';
    out.append(shownUtf8(card.reference, unicode)).append("\n");
    for (const std::string& line : card.lines)
        if (const std::string crib = shownUtf8(cribLine(line, unicode), unicode); !crib.empty())
            out.append(crib).append("\n");
}

}  // namespace vk::packtool::formats
