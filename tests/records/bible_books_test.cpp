// The table of the books' names: each name as it is looked up, and the references read with
// it.
#include "records/bible_books.h"

#include <gtest/gtest.h>

#include <map>

namespace vk {
namespace {

// A name the lookup would fold otherwise can never be found, and a name given to two books
// finds only one of them.
TEST(BibleBooks, EveryNameOfTheTableFindsItsBook) {
    // Remembers the first book seen for each name. A second insertion leaves the stored value
    // alone, so the comparison after it fails when a name returns with another book, while a name
    // repeated for the same book passes.
    std::map<std::string, int> books;
    for (const BibleBookName& entry : bibleBookNames()) {
        const auto [at, added] = books.emplace(entry.name, entry.named.book);
        EXPECT_EQ(at->second, entry.named.book) << entry.name << " names two books";
        const std::optional<NamedBook> found = bibleBookNamed(entry.name);
        ASSERT_TRUE(found) << entry.name;
        EXPECT_EQ(found->book, entry.named.book) << entry.name;
    }
    // The ids are tried apart from the table because more is asked of them: each must be found as
    // a name and count as English. Book numbers start at 1, and a number outside the range gives
    // an empty id, as 0 and 67 show.
    for (int book = 1; book <= kBibleBookCount; ++book) {
        const std::optional<NamedBook> found = bibleBookNamed(bibleBookId(book));
        ASSERT_TRUE(found) << bibleBookId(book);
        EXPECT_EQ(found->book, book) << bibleBookId(book);
        EXPECT_TRUE(found->english) << bibleBookId(book);
    }
    EXPECT_EQ(bibleBookId(0), "");
    EXPECT_EQ(bibleBookId(67), "");
}

// The english flag is compared only when a book is found, so rows that expect 0 leave it at its
// default.
TEST(BibleBooks, NamesAsPeopleWriteThem) {
    struct Case {
        const char* name;
        int book;  // 0: none
        bool english = false;
    };
    // Names match whole, not by their beginning: "Phil" is book 50 although "Philemon" is 57, and
    // "Jo", which could begin several names, finds nothing. Leading numbers may be digits,
    // ordinals or Roman numerals. They follow each tradition's own count, so "3 Царств" is book
    // 11, known in English as 1 Kings.
    const Case cases[] = {
        {"2 Tim", 55, true},
        {"2TIM", 55, true},
        {"II Timothy", 55, true},
        {"Second Timothy", 55, true},
        {"2nd Tim.", 55, true},
        {"Phil", 50, true},
        {"Php", 50, true},
        {"FIL", 50},
        {"Flp", 50},
        {"Philemon", 57, true},
        {"Flm", 57},
        {"Génesis", 1, true},  // "genesis" once folded
        {"Génese", 1},
        {"1. Mose", 1},
        {"5. Mose", 5},
        {"1 Corintios", 46},
        {"1 COR", 46, true},
        {"Salmos", 19},
        {"Sal", 19},
        {"PS", 19, true},
        {"Song of Solomon", 22, true},
        {"Cantar de los Cantares", 22},
        {"Hechos de los Apóstoles", 44},
        {"Apocalipsis", 66},
        {"Ésaïe", 23},
        {"Römer", 45},
        {"Offb", 66},
        {"João", 43},
        {"1 João", 62},
        {"ИОАННА", 43},
        {"От Иоанна", 43},
        {"Песнь Песней", 22},
        {"Филиппийцам", 50},
        {"3 Царств", 11},
        {"IV Царств", 12},
        {"요한복음", 43},
        {"요한일서", 62},
        {"约翰福音", 43},
        {"約翰福音", 43},
        {"约壹", 62},
        {"ＪＯＨＮ", 43, true},
        // No book, or no book for sure.
        {"Jo", 0},
        {"Hezekiah", 0},
        {"4 John", 0},
        {"John Mark", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        const std::optional<NamedBook> found = bibleBookNamed(c.name);
        // No result is turned into 0, so one comparison covers both a missing book and an unwanted
        // one, and the failure shows which number came back.
        EXPECT_EQ(found ? found->book : 0, c.book) << c.name;
        if (found) {
            EXPECT_EQ(found->english, c.english) << c.name;
        }
    }
    // A classic card's names are code page 437: "É" is 0x90.
    EXPECT_EQ(bibleBookNamed("G\x90NESIS", PackKind::Classic)->book, 1);
    EXPECT_EQ(bibleBookNamed("II Tim.", PackKind::Classic)->book, 55);
}

// The numbers come back in one spelling whatever was typed: a point or comma between chapter and
// verse becomes a colon, blanks go, a long dash becomes a hyphen and full-width digits become
// ASCII. So "Rom 8:28 – 39" reads as "8:28-39".
TEST(BibleBooks, ReferencesReadAsABookAndItsNumbers) {
    struct Case {
        const char* reference;
        int book;  // 0: not read
        const char* numbers = "";
    };
    // A reference is read whole or not at all. "John 3:16, 18" is refused rather than shortened to
    // 3:16, and "2 3:16" fails because a number alone names no book. A chapter without a verse is
    // enough, as in "PS 23".
    const Case cases[] = {
        {"JOHN 3:16", 43, "3:16"},
        {"John 3.16", 43, "3:16"},
        {"John 3,16", 43, "3:16"},
        {"  john   3 : 16  ", 43, "3:16"},
        {"2TIM 3:16", 55, "3:16"},
        {"2 Tim. 3:16", 55, "3:16"},
        {"Gen. 1:1", 1, "1:1"},
        {"PS 23", 19, "23"},
        {"Rom 8:28-39", 45, "8:28-39"},
        {"Rom 8:28 – 39", 45, "8:28-39"},
        {"JOHN 3:16-4:2", 43, "3:16-4:2"},
        {"约翰福音3:16", 43, "3:16"},
        {"約翰福音 ３：１６", 43, "3:16"},
        {"Иоанна 3:16", 43, "3:16"},
        {"1 John 4:8", 62, "4:8"},
        // Numbers of another shape, or no book of the table.
        {"John 3 16", 0},
        {"John 3:16a", 0},
        {"John 3:16, 18", 0},
        {"John 3:", 0},
        {"John", 0},
        {"3:16", 0},
        {"2 3:16", 0},
        {"LOVE 1", 0},
        {"Rom 8:28-", 0},
    };
    for (const Case& c : cases) {
        const std::optional<BookReference> read = bookReference(c.reference);
        EXPECT_EQ(read ? read->book : 0, c.book) << c.reference;
        // When nothing was read the book comparison has already judged the case, and there are no
        // numbers to look at.
        if (read) {
            EXPECT_EQ(read->numbers, c.numbers) << c.reference;
        }
    }
}

}  // namespace
}  // namespace vk
