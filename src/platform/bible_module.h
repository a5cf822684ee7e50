#pragma once
// The C entry of the Bible module, versekit-sword.so: all that versekit-pack asks of the
// SWORD library, which is a C++ library with some forty shared libraries of its own. The
// module is opened only by the commands that read Bibles (platform/bible_library.h), so
// that every other command starts without them; C types alone cross between the two, so
// that neither depends on the other's C++ library. Texts returned stay valid until the
// next call on the same handle.
#ifdef __cplusplus
extern "C" {
#endif

typedef struct VkBibles VkBibles;

// The Bible fields of bibleField.
enum { VK_BIBLE_ABBREVIATION, VK_BIBLE_MODULE, VK_BIBLE_LANGUAGE, VK_BIBLE_DESCRIPTION };

typedef struct VkBibleModule {
    int version;  // VK_BIBLE_MODULE_VERSION of the module's build
    // The installed Bibles where SWORD looks (SWORD_PATH, ~/.sword, /usr/share/sword).
    VkBibles* (*open)(void);
    void (*close)(VkBibles* bibles);
    int (*bibleCount)(VkBibles* bibles);
    const char* (*bibleField)(VkBibles* bibles, int bible, int field);
    // The Bible the calls below read, by module name: 0 when there is none.
    int (*choose)(VkBibles* bibles, const char* moduleName);
    // A book named in English or in the chosen Bible's language, in any letter case: its
    // number from 1 in the Bible's order (0 for none), and its short name in the language
    // of the name, for which ownLanguage is 1 when that is the Bible's.
    int (*findBook)(VkBibles* bibles, const char* name, const char** shortName, int* ownLanguage);
    const char* (*shortName)(VkBibles* bibles, int book, int ownLanguage);
    int (*bookCount)(VkBibles* bibles);
    int (*chapterCount)(VkBibles* bibles, int book);
    int (*verseCount)(VkBibles* bibles, int book, int chapter);
    // A verse's entry as the module stores it, in its markup ("" for a verse it lacks).
    const char* (*verseMarkup)(VkBibles* bibles, int book, int chapter, int verse);
    // Markup of the chosen Bible as plain UTF-8 text, through the module's own filters.
    const char* (*render)(VkBibles* bibles, const char* markup);
} VkBibleModule;

#define VK_BIBLE_MODULE_VERSION 1
#define VK_BIBLE_MODULE_ENTRY "vk_bible_module"

const VkBibleModule* vk_bible_module(void);

#ifdef __cplusplus
}
#endif
