/*
 * Turns a typed list of Bible references into the verses it stands for. The list is cut at ";" and
 * "," into pieces that keep their column. Each piece then goes through a reader that looks at
 * characters alone and yields a book name, one or two points and whether they form a range. Gaps
 * are filled from the ReferenceContext, both ends are checked against the BookIndex, and the
 * verses between them are walked one by one. The context is written only when a reference
 * succeeds, so the pieces of a list must be resolved in order with the same context.
 */
#include "packtool/references.h"

#include <algorithm>
#include <climits>

#include "text/unicode_text.h"

namespace vk::packtool {
namespace {

// Compared byte by byte, so no locale has a say and no byte of a character beyond ASCII counts as
// white space.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// ASCII letters and every character beyond ASCII: the letters of book names ("Génesis").
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// `at` must lie inside the text. Near its end substr gives fewer than three bytes, which compare
// unequal, so a cut-off dash is no dash.
bool isDash(std::string_view text, std::size_t at) {
    return text[at] == '-' || text.substr(at, 3) == "\xE2\x80\x93";  // U+2013, the en dash
}

std::size_t dashLength(std::string_view text, std::size_t at) {
    return text[at] == '-' ? 1 : 3;
}

// A chapter or verse number as typed: its digits, and its value (a number past any Bible's
// is read as INT_MAX, so that it is refused as no such chapter or verse, never wrapped).
struct Number {
    // Kept as typed, leading zeros included, for the messages that quote the number; the checks
    // use `value`.
    std::string digits;
    int value = 0;
};

// "3", "3:16", "3.16": a chapter, or a chapter and a verse.
struct Point {
    Number first;
    // Empty when a single number was typed. It then stands in `first`, until resolveReference
    // decides whether it is a chapter or a verse.
    std::optional<Number> second;
};

struct Parsed {
    std::string book;  // empty: the book of the reference before
    Point start;
    bool range = false;
    std::string endBook;  // of "John 21:25-Acts 1:1"
    Point end;
};

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Gives the error, or nothing on success. After an error `parsed` may be half filled.
    std::optional<std::string> parse(Parsed& parsed) {
        parsed.book = book();
        // book() stops at a number or at the end, so the end here means that no number came, as in
        // "John".
        if (atEnd()) return "reference without a chapter and verse";
        if (auto error = point(parsed.start)) return error;
        skipSpaces();
        if (!atEnd() && isDash(text_, at_)) {
            parsed.range = true;
            at_ += dashLength(text_, at_);
            skipSpaces();
            if (atEnd()) return "the range has no end";
            // Empty for "16-18", where the number follows at once. In "1 John 5:21-2 John 1" the 2
            // has a letter after it and so goes into the name.
            parsed.endBook = book();
            if (atEnd()) return "the range has no end";
            if (auto error = point(parsed.end)) return error;
            skipSpaces();
        }
        // Something is left over, such as the "b" of "John 3:16b".
        if (!atEnd()) return "not a reference (such as John 3:16, John 3:16-18 or John 3)";
        return std::nullopt;
    }

  private:
    bool atEnd() const { return at_ >= text_.size(); }
    void skipSpaces() {
        while (!atEnd() && isSpace(text_[at_])) ++at_;
    }

    // Where the numbers begin: at a run of digits that is no part of a name, that is, one
    // not followed by a letter ("1 Cor 13:4", "3 John 4", "1. Mose 1:1").
    bool numbersStartAt(std::size_t k) const {
        if (!isDigit(text_[k]) || (k > 0 && isDigit(text_[k - 1]))) return false;
        std::size_t after = k;
        while (after < text_.size() && isDigit(text_[after])) ++after;
        // Past the full stop a letter makes the number part of a name ("1. Mose"), while a digit
        // makes it a chapter ("3.16").
        if (after < text_.size() && text_[after] == '.') ++after;
        while (after < text_.size() && isSpace(text_[after])) ++after;
        return after == text_.size() || !isLetter(text_[after]);
    }

    // The name before the numbers, its white space made single spaces and a final full
    // stop ("Gen.") dropped.
    std::string book() {
        std::string name;
        while (!atEnd() && !numbersStartAt(at_)) {
            const char c = text_[at_++];
            if (isSpace(c)) {
                if (!name.empty() && name.back() != ' ') name += ' ';
            } else {
                name += c;
            }
        }
        while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
        return name;
    }

    std::optional<std::string> number(Number& n) {
        skipSpaces();
        if (atEnd() || !isDigit(text_[at_]))
            return "not a reference (such as John 3:16, John 3:16-18 or John 3)";
        long long value = 0;
        while (!atEnd() && isDigit(text_[at_])) {
            n.digits += text_[at_];
            // Capped at each digit, so the product never passes INT_MAX * 10 + 9 and fits a long
            // long however many digits are typed.
            value = std::min<long long>(value * 10 + (text_[at_] - '0'), INT_MAX);
            ++at_;
        }
        n.value = static_cast<int>(value);
        return std::nullopt;
    }

    std::optional<std::string> point(Point& p) {
        if (auto error = number(p.first)) return error;
        // Looks ahead with `k`; at_ moves only when a separator is found, so a lone chapter ends
        // right after its digits.
        std::size_t k = at_;
        while (k < text_.size() && isSpace(text_[k])) ++k;
        if (k < text_.size() && (text_[k] == ':' || text_[k] == '.')) {
            at_ = k + 1;
            skipSpaces();
            if (atEnd()) return "a verse number must follow \"" + std::string(1, text_[k]) + "\"";
            p.second.emplace();
            if (auto error = number(*p.second)) return error;
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Counts the bytes that are not continuation bytes (10xxxxxx): "Génesis" has 8 bytes and 7
// characters.
std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

std::vector<ReferencePiece> referencePieces(std::string_view list) {
    std::vector<ReferencePiece> pieces;
    int column = 1;
    std::size_t k = 0;
    // `k` may equal the size: the last piece then is empty, as after a final ";", and empty pieces
    // are dropped.
    while (k <= list.size()) {
        std::size_t end = list.find_first_of(";,", k);
        if (end == std::string_view::npos) end = list.size();
        std::size_t first = k;
        int at = column;
        while (first < end && isSpace(list[first])) {
            ++first;
            ++at;
        }
        std::size_t last = end;
        while (last > first && isSpace(list[last - 1])) --last;
        if (last > first) pieces.push_back({at, std::string(list.substr(first, last - first))});
        // From the first character to the separator, spaces before it included, plus one for the
        // separator. In "Rom 6:23, 8:28" the first piece leaves column 1 + 8 + 1 = 10, and the
        // space there puts "8:28" at 11.
        column = at + static_cast<int>(characters(list.substr(first, end - first))) + 1;
        k = end + 1;
    }
    return pieces;
}

Resolved resolveReference(std::string_view reference, const BookIndex& books,
                          ReferenceContext& context) {
    auto refused = [](std::string error) { return Resolved{{}, std::move(error)}; };
    if (!unicode::isValidUtf8(reference)) return refused("invalid UTF-8");
    if (characters(reference) > kLongestReference)
        return refused("reference longer than " + std::to_string(kLongestReference) +
                       " characters");
    // White space such as a tab passes, since book() makes it a single space; other control bytes
    // would end up in the name looked up.
    for (char c : reference)
        if (static_cast<unsigned char>(c) < 0x20 && !isSpace(c))
            return refused("not a reference (such as John 3:16, John 3:16-18 or John 3)");
    Parsed parsed;
    if (auto error = Reader(reference).parse(parsed)) return refused(*error);

    // The book, named or that of the reference before.
    std::optional<BookIndex::Book> book;
    // Only a reference without a book may take its number as a verse of the chapter before: "Rom
    // 8" after "John 3:16" is still a chapter.
    bool leaning = false;
    if (parsed.book.empty()) {
        if (!context.book) return refused("reference without a book (as in John 3:16)");
        book = context.book;
        leaning = true;
    } else {
        book = books.findBook(parsed.book);
        if (!book) return refused("not a book this Bible knows");
    }
    std::optional<BookIndex::Book> endBook = book;
    if (!parsed.endBook.empty()) {
        endBook = books.findBook(parsed.endBook);
        if (!endBook) return refused("not a book this Bible knows: " + parsed.endBook);
    }

    // Whether the start names a verse, and which chapter it is in: "18" after "John 3:16"
    // is a verse of John 3, and so is "24" in Jude, whose one chapter is its verses.
    Point start = parsed.start;
    const bool oneChapter = books.chapterCount(book->number) == 1;
    if (!start.second && ((leaning && context.verse) || oneChapter)) {
        const int chapter = oneChapter ? 1 : context.chapter;
        // The typed number has to move to the verse before the chapter overwrites it: "Jude 24"
        // goes from 24 to 1:24.
        start.second = start.first;
        start.first = Number{std::to_string(chapter), chapter};
    }
    // Taken after the step above, so in "18-20" after "John 3:16" the 20 is read as a verse as
    // well.
    const bool startVerse = start.second.has_value();

    // Without a range the end is the start. A whole chapter still spans all its verses, because
    // check() gives the two ends different verses when none is named.
    Point end = parsed.range ? parsed.end : start;
    const bool endOneChapter = books.chapterCount(endBook->number) == 1;
    if (parsed.range && !end.second) {
        if (parsed.endBook.empty() && startVerse) {
            end.second = end.first;  // "3:16-18": a verse of the same chapter
            end.first = start.first;
        } else if (endOneChapter) {
            end.second = end.first;
            end.first = Number{"1", 1};
        }
    }

    // Writes `position` on success alone. Where no verse is named, `last` chooses between the
    // chapter's last verse and its first.
    auto check = [&](const BookIndex::Book& b, const Number& chapter,
                     const std::optional<Number>& verse, bool last,
                     VersePosition& position) -> std::optional<std::string> {
        const int chapters = books.chapterCount(b.number);
        if (chapter.value < 1 || chapter.value > chapters)
            return "no chapter " + chapter.digits + " in " + b.shortName + " (it has " +
                   std::to_string(chapters) + ")";
        // Asked only once the chapter is known to exist in the book.
        const int verses = books.verseCount(b.number, chapter.value);
        if (verse && (verse->value < 1 || verse->value > verses))
            return "no verse " + verse->digits + " in " + b.shortName + " " + chapter.digits +
                   " (it has " + std::to_string(verses) + ")";
        position = {b.number, chapter.value, verse ? verse->value : last ? verses : 1};
        return std::nullopt;
    };
    VersePosition first;
    VersePosition final;
    if (auto error = check(*book, start.first, start.second, false, first)) return refused(*error);
    if (auto error = check(*endBook, end.first, end.second, true, final)) return refused(*error);
    if (final < first) return refused("the range ends before it starts");

    Resolved resolved;
    for (VersePosition at = first;;) {
        // Tested before each verse is added, so exactly kMostVerses are allowed and a longer range
        // stops here without being walked to its end.
        if (resolved.verses.size() == static_cast<std::size_t>(kMostVerses))
            return refused("a range of more than " + std::to_string(kMostVerses) + " verses");
        // The two ends keep the names found for them as typed; a book between them is named in the
        // language of the first.
        std::string name = at.book == book->number ? book->shortName
                           : at.book == endBook->number
                               ? endBook->shortName
                               : books.shortName(at.book, book->ownLanguage);
        resolved.verses.push_back({at, std::move(name)});
        if (at == final) break;
        if (at.verse < books.verseCount(at.book, at.chapter)) {
            ++at.verse;
        } else if (at.chapter < books.chapterCount(at.book)) {
            at = {at.book, at.chapter + 1, 1};
        } else if (at.book < books.bookCount()) {
            at = {at.book + 1, 1, 1};
        } else {
            break;
        }
    }
    // A later reference leans on the end of a range: after "John 21:25-Acts 1:1", "8" is Acts 1:8.
    context.book = endBook;
    context.chapter = final.chapter;
    context.verse = end.second.has_value();
    return resolved;
}

}  // namespace vk::packtool
