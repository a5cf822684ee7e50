#pragma once
// The books and verses of the Bible chosen in the Bible library, as the references and
// the cards of versekit-pack read them.
#include <vector>

#include "packtool/references.h"
#include "packtool/verses.h"
#include "platform/bible_library.h"

namespace vk::packtool {

class LibraryBooks : public BookIndex {
  public:
    explicit LibraryBooks(const BibleLibrary& library) : library_(library) {}

    std::optional<Book> findBook(const std::string& name) const override {
        const auto found = library_.findBook(name);
        if (!found) return std::nullopt;
        return Book{found->number, found->shortName, found->ownLanguage};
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
