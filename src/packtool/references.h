#pragma once
// References as a user types them ("John 3:16; Rom 6:23, 8:28; 1 Cor 13:4-7", "Jude 24-25",
// "Juan 3:16"), read here before anything of them reaches the Bible library, and turned
// into ranges of verses with the books of one Bible. Pure: the books come through
// BookIndex.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::packtool {

// No real reference is longer: a longer piece is refused before the Bible library sees it.
inline constexpr std::size_t kLongestReference = 100;
// A range of more verses is no card anyone learns, and it keeps a whole book from being read.
inline constexpr int kMostVerses = 400;

// The books of one Bible.
class BookIndex {
  public:
    struct Book {
        int number = 0;            // from 1, in the Bible's order
        std::string shortName;     // as a card shows it: "John", "1Cor", "Juan", "1 Cor"
        bool ownLanguage = false;  // named in the Bible's language, not in English
    };
    virtual ~BookIndex() = default;
    // The book a name stands for, in any letter case, in English or the Bible's language.
    virtual std::optional<Book> findBook(const std::string& name) const = 0;
    // The short name of a book in English or the Bible's language.
    virtual std::string shortName(int book, bool ownLanguage) const = 0;
    virtual int bookCount() const = 0;
    virtual int chapterCount(int book) const = 0;
    virtual int verseCount(int book, int chapter) const = 0;
};

// One reference of a list and where it starts in it.
struct ReferencePiece {
    int column = 0;    // 1-based, in characters
    std::string text;  // without the white space around it
};

// The references of a list: pieces between ";" and ",".
std::vector<ReferencePiece> referencePieces(std::string_view list);

struct VersePosition {
    int book = 0;
    int chapter = 0;
    int verse = 0;
    auto operator<=>(const VersePosition&) const = default;
};

// What the earlier references of a list leave for a later one that leans on them: the
// book, and the chapter of "John 3:16, 18" or "Ps 23; 24".
struct ReferenceContext {
    std::optional<BookIndex::Book> book;
    int chapter = 0;
    bool verse = false;  // the last reference named a verse, not a whole chapter
};

// A reference read: every verse it stands for, in order, each with its book's short name
// in the language the reference was typed in.
struct ResolvedVerse {
    VersePosition position;
    std::string bookName;
};
struct Resolved {
    std::vector<ResolvedVerse> verses;  // empty when refused
    std::string error;                  // why it was refused
};
Resolved resolveReference(std::string_view reference, const BookIndex& books,
                          ReferenceContext& context);

}  // namespace vk::packtool
