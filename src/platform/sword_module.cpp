// The Bible module (versekit-sword.so): the only code that includes SWORD. Every call is
// fenced: nothing thrown inside SWORD leaves the module, and no name longer than a
// reference reaches it (versekit-pack refuses longer ones first).
#include <listkey.h>
#include <localemgr.h>
#include <markupfiltmgr.h>
#include <stringmgr.h>
#include <swlocale.h>
#include <swlog.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/bible_module.h"

namespace {

constexpr std::size_t kLongestName = 100;

bool isBible(const sword::SWModule& module) {
    return std::strcmp(module.getType(), "Biblical Texts") == 0;
}

// keep() builds a std::string, which must not be given a null pointer.
const char* orEmpty(const char* s) {
    return s ? s : "";
}

// A verse key whose book lookup by name is open to us.
class BookKey : public sword::VerseKey {
  public:
    // Normalizing is off so that a chapter or verse out of range stays as set instead of rolling
    // over into a neighbouring one; the callers can then compare it with the maximum.
    explicit BookKey(const sword::VerseKey& base) : sword::VerseKey(base) {
        setAutoNormalize(false);
    }
    int bookOf(const char* name) const { return getBookFromAbbrev(name); }

    // Places the key on a book by its number in the versification, from 1.
    bool place(int number, int inChapter = 1, int atVerse = 1) {
        // getBookMax answers for the testament the key is on, so each count needs its own
        // setTestament first.
        setTestament(1);
        const int oldBooks = getBookMax();
        setTestament(2);
        const int newBooks = getBookMax();
        if (number < 1 || number > oldBooks + newBooks) return false;
        // Book numbers restart in each testament: with 39 old books, number 40 becomes book 1 of
        // testament 2.
        setTestament(number > oldBooks ? 2 : 1);
        setBook(static_cast<char>(number > oldBooks ? number - oldBooks : number));
        setChapter(inChapter);
        setVerse(atVerse);
        // Clears an error left by the moves above, so that it is not taken for one of a later
        // step.
        popError();
        return true;
    }
    // Leaves the key on testament 2; the functions that read a position place the key again first.
    int books() {
        setTestament(1);
        const int oldBooks = getBookMax();
        setTestament(2);
        return oldBooks + getBookMax();
    }
};

// Whether a locale's table of names holds this upper-case name exactly.
bool namesExactly(sword::SWLocale* locale, const std::string& upper) {
    if (!locale) return false;
    int count = 0;
    const sword::abbrev* names = locale->getBookAbbrevs(&count);
    for (int i = 0; i < count; ++i)
        if (upper == names[i].ab) return true;
    return false;
}

}  // namespace

// The state behind one handle. The manager owns the modules that `bibles` and `chosen` point to,
// so those pointers live no longer than it does; the two keys are owned here and are replaced when
// another Bible is chosen.
struct VkBibles {
    // The manager takes ownership of the filter manager, whose filters make renderText give plain
    // text.
    sword::SWMgr manager{new sword::MarkupFilterMgr(sword::FMT_PLAIN)};
    std::vector<sword::SWModule*> bibles;
    sword::SWModule* chosen = nullptr;
    std::unique_ptr<BookKey> english;
    std::unique_ptr<BookKey> own;  // in the Bible's language, when SWORD has its locale
    sword::SWLocale* englishNames = nullptr;
    sword::SWLocale* ownNames = nullptr;
    std::string text;  // what the last call returned

    // The pointer returned holds only until the next keep() on the same handle, since there is one
    // buffer for all functions: a caller that needs two texts must copy the first.
    const char* keep(std::string value) {
        text = std::move(value);
        return text.c_str();
    }
};

namespace {

// A throw gives the same value as an ordinary failure, so a caller cannot tell the two apart.
template <typename Result, typename Call>
Result fenced(Result failed, Call&& call) {
    try {
        return call();
    } catch (...) {
        return failed;
    }
}

VkBibles* openBibles() {
    return fenced<VkBibles*>(nullptr, [] {
        // The library's own complaints (a missing folder, say) are not the user's business.
        sword::SWLog::getSystemLog()->setLogLevel(0);
        // Held by the unique_ptr until the end, so that a throw during the set-up frees the
        // manager and its modules. After release the caller owns the handle and gives it back
        // through closeBibles.
        auto bibles = std::make_unique<VkBibles>();
        for (const char* option : {"Footnotes", "Strong's Numbers", "Morphological Tags",
                                   "Headings", "Cross-references", "Words of Christ in Red"})
            bibles->manager.setGlobalOption(option, "Off");
        // The place in this list is the number that bibleField takes.
        for (const auto& [name, module] : bibles->manager.getModules())
            if (module && isBible(*module)) bibles->bibles.push_back(module);
        return bibles.release();
    });
}

void closeBibles(VkBibles* bibles) {
    fenced(0, [bibles] {
        delete bibles;
        return 0;
    });
}

int bibleCount(VkBibles* bibles) {
    return static_cast<int>(bibles->bibles.size());
}

const char* bibleField(VkBibles* bibles, int bible, int field) {
    return fenced<const char*>("", [=]() -> const char* {
        if (bible < 0 || bible >= bibleCount(bibles)) return "";
        sword::SWModule* m = bibles->bibles[static_cast<std::size_t>(bible)];
        switch (field) {
            case VK_BIBLE_ABBREVIATION:
                return bibles->keep(orEmpty(m->getConfigEntry("Abbreviation")));
            case VK_BIBLE_MODULE:
                return bibles->keep(orEmpty(m->getName()));
            case VK_BIBLE_LANGUAGE:
                return bibles->keep(orEmpty(m->getLanguage()));
            case VK_BIBLE_DESCRIPTION:
                return bibles->keep(orEmpty(m->getDescription()));
            default:
                return "";
        }
    });
}

// Returns 1 when the module is found and is keyed by verses, else 0. Both refusals come before the
// first assignment, so the Bible chosen earlier stays in use after them.
int choose(VkBibles* bibles, const char* moduleName) {
    return fenced(0, [=] {
        sword::SWModule* module = nullptr;
        for (sword::SWModule* m : bibles->bibles)
            if (std::strcmp(orEmpty(m->getName()), moduleName) == 0) module = m;
        if (!module) return 0;
        // createKey hands over a key of the module's own versification; the BookKey copies take
        // that over, so book, chapter and verse limits are those of this Bible.
        std::unique_ptr<sword::SWKey> key(module->createKey());
        auto* verseKey = dynamic_cast<sword::VerseKey*>(key.get());
        if (!verseKey) return 0;
        sword::LocaleMgr* locales = sword::LocaleMgr::getSystemLocaleMgr();
        bibles->chosen = module;
        bibles->english = std::make_unique<BookKey>(*verseKey);
        bibles->english->setLocale(sword::SWLocale::DEFAULT_LOCALE_NAME);
        bibles->englishNames = locales->getLocale(sword::SWLocale::DEFAULT_LOCALE_NAME);
        // Cleared first, so that a language from the Bible chosen before does not linger when this
        // one has no locale.
        bibles->own.reset();
        bibles->ownNames = nullptr;
        const std::string language = orEmpty(module->getLanguage());
        // For an English Bible, or a language SWORD has no locale for, `own` stays null and names
        // are looked up in English alone.
        if (!language.empty() && language != "en" && locales->getLocale(language.c_str())) {
            bibles->own = std::make_unique<BookKey>(*verseKey);
            bibles->own->setLocale(language.c_str());
            bibles->ownNames = locales->getLocale(language.c_str());
        }
        return 1;
    });
}

// Upper case, because namesExactly compares with a table of upper-case names. A capital may take
// more bytes in UTF-8 than its small letter, hence twice the length plus the terminator: 9 bytes
// for a name of 4.
std::string upperCased(const char* name) {
    const std::size_t room = std::strlen(name) * 2 + 1;
    std::vector<char> buffer(room, '\0');
    std::strcpy(buffer.data(), name);
    sword::toupperstr_utf8(buffer.data(), static_cast<unsigned>(room));
    return buffer.data();
}

// Returns the book's number counted through both testaments from 1, or 0. The outputs are set
// before the lookup, so a name not found leaves them at "" and 0.
int findBook(VkBibles* bibles, const char* name, const char** shortName, int* ownLanguage) {
    *shortName = "";
    *ownLanguage = 0;
    return fenced(0, [=] {
        // The limit is in bytes: a UTF-8 character takes at most 4, so any name of 100 characters
        // passes.
        if (!bibles->chosen || std::strlen(name) > kLongestName * 4) return 0;
        // A name of the Bible's own language wins where it is a whole name there and none
        // in English ("Rut" is Ruth in Spanish, and only the start of Ruth in English); else
        // English first, then the Bible's language by the start of a name.
        const std::string upper = upperCased(name);
        BookKey* key = nullptr;
        int book = 0;
        if (bibles->own && namesExactly(bibles->ownNames, upper) &&
            !namesExactly(bibles->englishNames, upper)) {
            key = bibles->own.get();
            book = key->bookOf(name);
        }
        // Also reached when the Bible's own language knew the name but gave no book for it.
        if (book <= 0) {
            key = bibles->english.get();
            book = key->bookOf(name);
        }
        if (book <= 0 && bibles->own) {
            key = bibles->own.get();
            book = key->bookOf(name);
        }
        // getBookAbbrev reads the book the key stands on, so the key has to be placed before the
        // short name is taken.
        if (book <= 0 || !key->place(book)) return 0;
        *ownLanguage = key == bibles->own.get();
        *shortName = bibles->keep(orEmpty(key->getBookAbbrev()));
        return book;
    });
}

// `ownLanguage` is the flag findBook gave; without a key in that language the English name is
// used.
const char* shortName(VkBibles* bibles, int book, int ownLanguage) {
    return fenced<const char*>("", [=]() -> const char* {
        BookKey* key = ownLanguage && bibles->own ? bibles->own.get() : bibles->english.get();
        if (!key || !key->place(book)) return "";
        return bibles->keep(orEmpty(key->getBookAbbrev()));
    });
}

int bookCount(VkBibles* bibles) {
    return fenced(0, [=] { return bibles->english ? bibles->english->books() : 0; });
}

int chapterCount(VkBibles* bibles, int book) {
    return fenced(0, [=] {
        BookKey* key = bibles->english.get();
        return key && key->place(book) ? key->getChapterMax() : 0;
    });
}

int verseCount(VkBibles* bibles, int book, int chapter) {
    return fenced(0, [=] {
        BookKey* key = bibles->english.get();
        if (!key || !key->place(book)) return 0;
        // Tested before setChapter, since the key would not correct a chapter out of range;
        // getVerseMax then answers for the chapter set.
        if (chapter < 1 || chapter > key->getChapterMax()) return 0;
        key->setChapter(chapter);
        return key->getVerseMax();
    });
}

const char* verseMarkup(VkBibles* bibles, int book, int chapter, int verse) {
    return fenced<const char*>("", [=]() -> const char* {
        BookKey* key = bibles->english.get();
        // The chapter and verse go into the key unchecked and are compared just after. The chapter
        // test must stay ahead of the verse test, because getVerseMax depends on the chapter in
        // the key.
        if (!key || !key->place(book, chapter, verse)) return "";
        if (chapter < 1 || chapter > key->getChapterMax() || verse < 1 ||
            verse > key->getVerseMax())
            return "";
        // choose sets `chosen` before it makes the English key, so a key here means there is a
        // module too. The raw entry still has its markup; render turns it into plain text.
        bibles->chosen->setKey(*key);
        return bibles->keep(orEmpty(bibles->chosen->getRawEntry()));
    });
}

const char* render(VkBibles* bibles, const char* markup) {
    return fenced<const char*>("", [=]() -> const char* {
        if (!bibles->chosen) return "";
        return bibles->keep(bibles->chosen->renderText(markup).c_str());
    });
}

// Filled by position, so the order must match the members of VkBibleModule. bibleCount and
// bookCount have the same signature: exchanged, they would still compile.
constexpr VkBibleModule kModule = {
    VK_BIBLE_MODULE_VERSION,
    openBibles,
    closeBibles,
    bibleCount,
    bibleField,
    choose,
    findBook,
    shortName,
    bookCount,
    chapterCount,
    verseCount,
    verseMarkup,
    render,
};

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so that it can be looked
// up by name in the shared library. The table is static: the pointer holds while the library is
// loaded.
extern "C" __attribute__((visibility("default"))) const VkBibleModule* vk_bible_module(void) {
    return &kModule;
}
