#pragma once
// The books of the Bible by the names people write them, one table for both programs: the
// typed check of the drill compares a reference with it, and versekit-pack's `verses` reads
// with it the names its Bible library does not know. Pure: names in English, Spanish, German,
// French, Portuguese, Russian, Korean and Chinese, written out in full and in their common
// abbreviations ("2 Tim", "2TIM", "II Timothy", "Phil", "Php", "FIL", "约翰福音").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/pack_kind.h"

namespace vk {

// The 66 books, numbered from 1 in the order of the Protestant canon.
inline constexpr int kBibleBookCount = 66;

// A book's abbreviation as Bible software names it ("Gen", "2Tim", "Ps", "Phlm"), which is
// also the short English name versekit-pack writes on its cards; "" for no such book.
std::string_view bibleBookId(int book);

struct NamedBook {
    int book = 0;
    bool english = false;  // the name is an English one (it may be another language's too)
};

// The book a name stands for in any language of the table. Letter case, accents, spaces and
// full stops do not count, nor the way a number is written before the name ("1", "I",
// "First"). A name of a classic card is code page 437, of a Unicode card UTF-8.
std::optional<NamedBook> bibleBookNamed(std::string_view name, PackKind kind = PackKind::Unicode);

// Every name of the table with its book, as the table is written: for checking it.
struct BibleBookName {
    std::string name;
    NamedBook named;
};
std::vector<BibleBookName> bibleBookNames();

// A reference read as a book of the table and its numbers: the chapter, or the chapter and
// verse, or a range of them, each written with digits only and parted by ":" and "-"
// ("3:16", "23", "8:28-39", "3:16-4:2"). "." and "," stand for ":", dashes of any kind for
// "-", full-width digits for digits, and the name may stand without a space before its
// numbers ("2TIM 3:16", "約翰福音3:16"). Nothing when the name is no book of the table or the
// numbers are of any other shape.
struct BookReference {
    int book = 0;
    std::string numbers;
    bool operator==(const BookReference&) const = default;
};
std::optional<BookReference> bookReference(std::string_view reference,
                                           PackKind kind = PackKind::Unicode);

}  // namespace vk
