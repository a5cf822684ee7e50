#pragma once
// The Bible texts installed for the SWORD library, found where it always looks
// (SWORD_PATH, ~/.sword, /usr/share/sword), read through the Bible module
// (platform/bible_module.h), which is opened only when a Bible is wanted.
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct VkBibleModule;
struct VkBibles;

namespace vk {

struct BibleInfo {
    std::string abbreviation;  // "KJV", or empty
    std::string moduleName;    // "engKJV2006eb"
    std::string language;
    std::string description;
};

class BibleLibrary {
  public:
    // The module beside the program (a build folder) or where it is installed; nothing,
    // and `error` saying why, when it cannot be loaded.
    static std::unique_ptr<BibleLibrary> load(std::string& error);
    // On a module's entry linked into the program itself (the fuzz target).
    explicit BibleLibrary(const VkBibleModule* module);
    ~BibleLibrary();
    BibleLibrary(const BibleLibrary&) = delete;
    BibleLibrary& operator=(const BibleLibrary&) = delete;

    std::vector<BibleInfo> bibles() const;

    // The Bible the calls below read; false when no such module is installed.
    bool choose(const std::string& moduleName);

    struct Book {
        int number = 0;
        std::string shortName;
        bool ownLanguage = false;
    };
    std::optional<Book> findBook(const std::string& name) const;
    std::string shortName(int book, bool ownLanguage) const;
    int bookCount() const;
    int chapterCount(int book) const;
    int verseCount(int book, int chapter) const;

    // A verse as plain UTF-8 text, nothing of the module's markup left in it (notes,
    // headings, Strong's numbers, what follows the verse in its entry); empty for a verse
    // the Bible does not have.
    std::string verseText(int book, int chapter, int verse) const;

  private:
    const VkBibleModule* module_;
    VkBibles* bibles_ = nullptr;
};

}  // namespace vk
