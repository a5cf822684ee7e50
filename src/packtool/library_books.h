#pragma once
// The books and verses of the Bible chosen in the Bible library, as the references and
// the cards of versekit-pack read them. A name the library does not know is looked up in the
// book table both programs share (records/bible_books.h): "FIL", "Flp", "1. Mose",
// "约翰福音" name their books in any Bible.
#include <vector>

#include "packtool/references.h"
#include "packtool/verses.h"
#include "platform/bible_library.h"
#include "records/bible_books.h"

namespace vk::packtool {

class LibraryBooks : public BookIndex {
  public:
    explicit LibraryBooks(const BibleLibrary& library) : library_(library) {}

    std::optional<Book> findBook(const std::string& name) const override {
        if (const auto found = library_.findBook(name))
            return Book{found->number, found->shortName, found->ownLanguage};
        // The library knows every book by its abbreviation, in the Bible's own numbering. A
        // name in another language than English gives the book's name in the Bible's own
        // language, where the library has one (and English where not).
        const std::optional<NamedBook> named = bibleBookNamed(name);
        if (!named) return std::nullopt;
        const auto found = library_.findBook(std::string(bibleBookId(named->book)));
        if (!found) return std::nullopt;
        if (named->english) return Book{found->number, found->shortName, false};
        return Book{found->number, library_.shortName(found->number, true), true};
    }
    std::string shortName(int book, bool ownLanguage) const override {
        return library_.shortName(book, ownLanguage);
    }
    int bookCount() const override { return library_.bookCount(); }
    int chapterCount(int book) const override { return library_.chapterCount(book); }
    int verseCount(int book, int chapter) const override {
        return library_.verseCount(book, chapter);
    }

    // The verses of a reference with their texts; those the Bible does not have are left
    // out (the WEB has no Acts 8:37), so a passage may hold none.
    std::vector<Verse> versesOf(const Resolved& resolved) const {
        std::vector<Verse> verses;
        for (const ResolvedVerse& v : resolved.verses) {
            std::string text =
                library_.verseText(v.position.book, v.position.chapter, v.position.verse);
            if (plainVerseText({text}).empty()) continue;
            verses.push_back({v.position, v.bookName, std::move(text)});
        }
        return verses;
    }

  private:
    const BibleLibrary& library_;
};

}  // namespace vk::packtool
