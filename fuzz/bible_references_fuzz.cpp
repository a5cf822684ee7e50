// References read with the real SWORD library, as `verses` reads them: the Bible module's
// code is linked in and reads the Debian Bibles (KJV, WEB and the Spanish RV1909) through a
// folder of their own made at the start (SWORD_PATH). The first byte chooses the Bible, the
// rest is a list of references. Every piece goes through the reading of versekit-pack and
// then to SWORD's book lookup, a name of any bytes that a reference can hold goes to SWORD
// directly too, and the first verses of what is taken are read and made into cards. Traps
// when SWORD gives a book, chapter or verse outside the Bible, or a taken reference does not
// hold; a crash inside SWORD (a fixed buffer overrun, say) is found by the sanitizers.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/library_books.h"
#include "packtool/references.h"
#include "packtool/verses.h"
#include "platform/bible_library.h"
#include "platform/bible_module.h"

namespace {

namespace fs = std::filesystem;
using namespace vk;
using namespace vk::packtool;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr const char* kSwordRoot = "/usr/share/sword";
const char* const kModules[] = {"engKJV2006eb", "engWEB2015eb", "spaRV1909eb"};

fs::path folder;
std::unique_ptr<BibleLibrary> library;
std::vector<std::string> bibles;

void removeFolder() {
    library.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "vk-sword-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::atexit(removeFolder);
    fs::create_directories(folder / "mods.d");
    for (const char* module : kModules) {
        const fs::path conf = fs::path(kSwordRoot) / "mods.d" / (std::string(module) + ".conf");
        if (!fs::exists(conf)) continue;
        fs::copy_file(conf, folder / "mods.d" / conf.filename());
        bibles.push_back(module);
    }
    fs::create_directory_symlink(fs::path(kSwordRoot) / "modules", folder / "modules");
    fs::create_directory_symlink(fs::path(kSwordRoot) / "locales.d", folder / "locales.d");
    ::setenv("SWORD_PATH", folder.c_str(), 1);
    library = std::make_unique<BibleLibrary>(vk_bible_module());
    check(!bibles.empty() && library->bibles().size() == bibles.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    check(library->choose(bibles[data[0] % bibles.size()]));
    const std::string_view list(reinterpret_cast<const char*>(data + 1), size - 1);
    const LibraryBooks books(*library);
    const int bookCount = books.bookCount();
    check(bookCount >= 66);
    ReferenceContext context;
    for (const ReferencePiece& piece : referencePieces(list)) {
        // SWORD's own lookup of any name a reference can hold.
        if (piece.text.size() <= kLongestReference) {
            if (const auto book = library->findBook(piece.text)) {
                check(book->number >= 1 && book->number <= bookCount);
                check(!book->shortName.empty() && books.chapterCount(book->number) >= 1);
            }
        }
        const Resolved r = resolveReference(piece.text, books, context);
        check(r.verses.empty() != r.error.empty());
        if (!r.error.empty()) continue;
        check(r.verses.size() <= static_cast<std::size_t>(kMostVerses));
        for (std::size_t k = 0; k < r.verses.size(); ++k) {
            const VersePosition& p = r.verses[k].position;
            check(p.book >= 1 && p.book <= bookCount);
            check(p.chapter >= 1 && p.chapter <= books.chapterCount(p.book));
            check(p.verse >= 1 && p.verse <= books.verseCount(p.book, p.chapter));
            if (k > 0) check(r.verses[k - 1].position < p);
        }
        // The first verses only: reading a whole range of 400 would slow the search.
        Resolved some = r;
        if (some.verses.size() > 3) some.verses.resize(3);
        const std::vector<Verse> verses = books.versesOf(some);
        for (const Verse& v : verses) {
            // No markup reaches a card: no tag is left in a verse's text.
            const std::size_t open = v.text.find('<');
            check(open == std::string::npos || v.text.find('>', open) == std::string::npos ||
                  !std::isalpha(static_cast<unsigned char>(v.text[open + 1])));
        }
        if (!verses.empty()) {
            const PassageCards made = passageCards(verses, {false, (data[0] & 8) != 0}, true);
            check(made.cards.empty() != made.error.empty());
        }
    }
    return 0;
}
