// What versekit-pack makes of outside text on the way to cards from a Bible, without the
// Bible: the lines of a `verses -r` reference file, each reference of them read against a
// table of books, and the cards of verses whose book names, numbers and texts come from
// the input (as a Bible module or a locale file could give them). Traps when a reference
// line keeps a comment, a piece is not where it says, a reference is taken that does not
// hold (a range out of order, too long, a verse the book lacks), or a card comes out that
// does not hold its verses' reference or text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"
#include "packtool/references.h"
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

// Books 1 to 5 of 3, 1, 2, 1 and 4 chapters, the chapters of 1 to 9 verses; named by
// their number ("2"), their letter ("b") or with a name in the other language ("B").
class Books : public BookIndex {
  public:
    std::optional<Book> findBook(const std::string& name) const override {
        if (name.size() != 1) return std::nullopt;
        const char c = name[0];
        if (c >= 'a' && c <= 'e') return Book{c - 'a' + 1, std::string(1, c), false};
        if (c >= 'A' && c <= 'E') return Book{c - 'A' + 1, std::string(1, c), true};
        return std::nullopt;
    }
    std::string shortName(int book, bool ownLanguage) const override {
        return std::string(1, static_cast<char>((ownLanguage ? 'A' : 'a') + book - 1));
    }
    int bookCount() const override { return 5; }
    int chapterCount(int book) const override {
        constexpr int kChapters[] = {3, 1, 2, 1, 4};
        return book >= 1 && book <= 5 ? kChapters[book - 1] : 0;
    }
    int verseCount(int book, int chapter) const override {
        return chapter >= 1 && chapter <= chapterCount(book) ? (book * 7 + chapter * 3) % 9 + 1 : 0;
    }
};

void checkReferences(std::string_view list, ReferenceContext& context) {
    const Books books;
    int column = 0;
    for (const ReferencePiece& piece : referencePieces(list)) {
        check(piece.column > column && !piece.text.empty());
        check(!isWhiteSpace(piece.text.front()) && !isWhiteSpace(piece.text.back()));
        check(piece.text.find_first_of(";,") == std::string::npos);
        column = piece.column;
        const Resolved r = resolveReference(piece.text, books, context);
        check(r.verses.empty() != r.error.empty());
        if (!r.error.empty()) continue;
        check(r.verses.size() <= static_cast<std::size_t>(kMostVerses));
        check(piece.text.size() <= 4 * kLongestReference);
        for (std::size_t k = 0; k < r.verses.size(); ++k) {
            const VersePosition& p = r.verses[k].position;
            check(p.chapter >= 1 && p.chapter <= books.chapterCount(p.book));
            check(p.verse >= 1 && p.verse <= books.verseCount(p.book, p.chapter));
            if (k > 0) check(r.verses[k - 1].position < p);
        }
        check(context.book && context.book->number == r.verses.back().position.book);
    }
}

void checkReferenceLines(std::string_view file) {
    const std::vector<std::string_view> lines = split(file, '\n');
    int previous = 0;
    ReferenceContext context;
    for (const ReferenceLine& line : referenceLines(file)) {
        check(line.line > previous && static_cast<std::size_t>(line.line) <= lines.size());
        previous = line.line;
        check(line.text.find('#') == std::string::npos);
        // The line as written up to its comment.
        check(lines[static_cast<std::size_t>(line.line) - 1].rfind(line.text, 0) == 0);
        checkReferences(line.text, context);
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

void checkPassage(const std::vector<Verse>& verses, const CardStyle& style, bool split) {
    std::vector<std::string> texts;
    for (const Verse& v : verses) texts.push_back(v.text);
    const std::string text = plainVerseText(texts);
    checkCollapsed(text);
    check(text.find("\xC2\xB6") == std::string::npos);

    const PassageCards made = passageCards(verses, style, split);
    check(made.cards.empty() != made.error.empty());
    check(!split || made.cards.size() <= verses.size());
    for (const Card& card : made.cards) {
        check(card.reference.size() <= kReferenceWidth && !card.reference.empty());
        for (const std::string& line : card.lines) check(line.size() <= kVerseWidth);
        check(toRecord(card).size() == kPackRecordLength);
        // A line break or another control character in a book's name makes no card.
        for (char c : card.reference) check(static_cast<unsigned char>(c) >= 0x20);
    }
    if (split || made.cards.size() != 1) return;
    const std::string reference = cardReference(verses, style);
    if (plainAscii(reference) && reference.back() != ' ')
        check(made.cards[0].reference == reference);
    bool shortWords = true;
    for (std::string_view word : ::split(text, ' ')) shortWords = shortWords && word.size() <= 70;
    if (plainAscii(text) && shortWords) check(joinedLines(made.cards[0]) == text);
}

}  // namespace

// Input: the style and three numbers of each verse in the first bytes, then NUL-separated
// fields: a book name, then the verses' texts; the whole input is also a reference file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkReferenceLines(input);
    if (size < 2) return 0;
    const CardStyle style{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const bool split = data[0] & 4;
    const std::vector<std::string_view> fields = ::split(input.substr(1), '\0');
    std::vector<Verse> verses;
    int chapter = data[1] % 8 + 1;
    int number = 1;
    for (std::size_t k = 1; k < fields.size(); ++k) {
        // Verses in order, now and then into the next chapter or book.
        const auto step = static_cast<unsigned char>(fields[k].empty() ? 0 : fields[k][0]);
        if (step % 5 == 0) {
            ++chapter;
            number = 1;
        }
        const int book = step % 7 == 0 ? 2 : 1;
        verses.push_back({{book, chapter, number++},
                          std::string(fields[book == 2 ? k : 0]),
                          std::string(fields[k])});
    }
    if (!verses.empty()) checkPassage(verses, style, split);
    return 0;
}
