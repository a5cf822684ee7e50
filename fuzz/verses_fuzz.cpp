// What versekit-pack makes of outside text on the way to cards from a Bible, without the
// Bible: the lines of a `verses -r` reference file, and the card of a passage whose book
// names, numbers and verse texts come from the input (as a Bible module or a locale file
// could give them). Traps when a reference line keeps a comment or stray white space, or a
// card comes out that does not hold the passage's reference or text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"
#include "packtool/verses.h"

namespace {

using namespace vk;
using namespace vk::packtool;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Single spaces between words, none at either end, no other white space.
void checkCollapsed(std::string_view text) {
    check(text.empty() || (text.front() != ' ' && text.back() != ' '));
    check(text.find("  ") == std::string_view::npos);
    for (char c : text) check(c == ' ' || !isWhiteSpace(c));
}

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t end = text.find(at);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + 1);
    }
}

void checkReferenceLines(std::string_view file) {
    const std::vector<std::string_view> lines = split(file, '\n');
    int previous = 0;
    for (const ReferenceLine& line : referenceLines(file)) {
        check(line.line > previous && static_cast<std::size_t>(line.line) <= lines.size());
        previous = line.line;
        check(!line.text.empty() && line.text.find('#') == std::string::npos);
        checkCollapsed(line.text);
        // Its words, in order, from the line before any comment.
        std::string_view source = lines[static_cast<std::size_t>(line.line) - 1];
        source = source.substr(0, source.find('#'));
        for (std::string_view word : split(line.text, ' ')) {
            const std::size_t at = source.find(word);
            check(at != std::string_view::npos);
            source.remove_prefix(at + word.size());
        }
    }
}

bool plainAscii(std::string_view text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7E || c == kLineSeparator) return false;
    return true;
}

std::string joinedLines(const Card& card) {
    std::string joined;
    for (const std::string& line : card.lines) {
        if (line.empty()) break;
        joined += (joined.empty() ? "" : " ") + line;
    }
    return joined;
}

void checkPassageCard(const Passage& passage, bool keepCase) {
    const std::string reference = cardReference(passage, keepCase);
    const std::string text = plainVerseText(passage.verses);
    checkCollapsed(text);
    check(text.find("\xC2\xB6") == std::string::npos);

    const PassageCard made = passageCard(passage, keepCase);
    check(made.card.has_value() == made.error.empty());
    if (!made.card) return;
    const Card& card = *made.card;
    check(card.reference.size() <= kReferenceWidth && !card.reference.empty());
    for (const std::string& line : card.lines) check(line.size() <= kVerseWidth);
    check(toRecord(card).size() == kPackRecordLength);
    // A line break or another control character in a book's name makes no card.
    for (char c : reference) check(static_cast<unsigned char>(c) >= 0x20);
    if (plainAscii(reference) && reference.back() != ' ') check(card.reference == reference);
    bool shortWords = true;
    for (std::string_view word : split(text, ' ')) shortWords = shortWords && word.size() <= 70;
    if (plainAscii(text) && shortWords) check(joinedLines(card) == text);
}

}  // namespace

// Input: keep-case and four numbers in the first five bytes, then NUL-separated fields:
// the first book, the last book (empty: the same), the verses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkReferenceLines(input);
    if (size < 5) return 0;
    Passage passage;
    const bool keepCase = data[0] & 1;
    passage.firstChapter = data[1];
    passage.firstVerse = data[2];
    passage.lastChapter = data[3];
    passage.lastVerse = data[4];
    const std::vector<std::string_view> fields = split(input.substr(5), '\0');
    passage.firstBook = fields[0];
    passage.lastBook = fields.size() > 1 && !fields[1].empty() ? fields[1] : fields[0];
    for (std::size_t k = 2; k < fields.size(); ++k) passage.verses.emplace_back(fields[k]);
    passage.text = passage.firstBook;
    checkPassageCard(passage, keepCase);
    return 0;
}
