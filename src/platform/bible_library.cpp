/*
 * Reaches the Bible texts through a module loaded at run time, so the program can start without
 * it. load() finds the module, checks its version and opens a handle; the other methods pass that
 * handle to the module's table of C functions. Strings from the module are copied into std::string
 * at once, null becoming empty. The book and verse calls name no Bible themselves, so choose()
 * comes before them.
 */
#include "platform/bible_library.h"

#include <unistd.h>

#include <climits>

#include "formats/verse_markup.h"
#include "platform/bible_module.h"
#include "platform/shared_library.h"

#ifndef VK_BIBLE_MODULE_NAME
// Any replacement must also be a quoted literal, since it is pasted to neighbouring literals in
// the paths and messages.
#define VK_BIBLE_MODULE_NAME "versekit-sword.so"
#endif
// Where the installed module lies, seen from the folder of the installed program.
#ifndef VK_BIBLE_MODULE_FROM_PROGRAM
#define VK_BIBLE_MODULE_FROM_PROGRAM "../lib/versekit/modules/" VK_BIBLE_MODULE_NAME
#endif

namespace vk {

namespace {

std::string programFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating null, so the returned length marks the end of the path.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string program(path, static_cast<std::size_t>(length));
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

// Building a std::string from a null pointer is undefined, hence the test.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

}  // namespace

std::unique_ptr<BibleLibrary> BibleLibrary::load(std::string& error) {
    const std::string folder = programFolder();
    // Loaded once and kept: SWORD keeps state of its own until the program ends.
    static SharedLibrary* module = nullptr;
    std::string tried;
    for (const std::string& path :
         {folder + "/" VK_BIBLE_MODULE_NAME, folder + "/" VK_BIBLE_MODULE_FROM_PROGRAM}) {
        if (module) break;
        // A missing file leaves `tried` empty, so the message below can tell "not installed" from
        // a module that is there but fails to load.
        if (::access(path.c_str(), F_OK) != 0) continue;
        auto* opened = new SharedLibrary(path);
        if (opened->loaded()) {
            module = opened;
            break;
        }
        // The message is copied before the object that holds it is deleted.
        tried = opened->error();
        delete opened;
    }
    using Entry = const VkBibleModule*();
    Entry* entry = nullptr;
    if (!module || !module->bind(entry, VK_BIBLE_MODULE_ENTRY)) {
        error = "cannot load the Bible module " VK_BIBLE_MODULE_NAME +
                (tried.empty() ? std::string(" (not installed beside the program)") : ": " + tried);
        return nullptr;
    }
    const VkBibleModule* api = entry();
    // The version is compared before any function in the table is called, as another version may
    // lay the table out differently.
    if (!api || api->version != VK_BIBLE_MODULE_VERSION) {
        error = "the Bible module " VK_BIBLE_MODULE_NAME " is of another version";
        return nullptr;
    }
    auto library = std::make_unique<BibleLibrary>(api);
    if (!library->bibles_) {
        error = "the Bible library could not start";
        return nullptr;
    }
    return library;
}

// Opens through the parameter rather than module_, so the order in which the members are declared
// does not matter.
BibleLibrary::BibleLibrary(const VkBibleModule* module)
    : module_(module), bibles_(module->open()) {}

BibleLibrary::~BibleLibrary() {
    // The handle is null when opening failed; load() then discards the object and this destructor
    // still runs.
    if (bibles_) module_->close(bibles_);
}

std::vector<BibleInfo> BibleLibrary::bibles() const {
    std::vector<BibleInfo> found;
    if (!bibles_) return found;
    const int count = module_->bibleCount(bibles_);
    for (int i = 0; i < count; ++i) {
        BibleInfo b;
        b.abbreviation = text(module_->bibleField(bibles_, i, VK_BIBLE_ABBREVIATION));
        b.moduleName = text(module_->bibleField(bibles_, i, VK_BIBLE_MODULE));
        b.language = text(module_->bibleField(bibles_, i, VK_BIBLE_LANGUAGE));
        b.description = text(module_->bibleField(bibles_, i, VK_BIBLE_DESCRIPTION));
        found.push_back(std::move(b));
    }
    return found;
}

bool BibleLibrary::choose(const std::string& moduleName) {
    return bibles_ && module_->choose(bibles_, moduleName.c_str()) == 1;
}

std::optional<BibleLibrary::Book> BibleLibrary::findBook(const std::string& name) const {
    const char* shortName = nullptr;
    int ownLanguage = 0;
    const int number = module_->findBook(bibles_, name.c_str(), &shortName, &ownLanguage);
    // Zero or less means no such book; shortName is read only after this test.
    if (number <= 0) return std::nullopt;
    return Book{number, text(shortName), ownLanguage == 1};
}

std::string BibleLibrary::shortName(int book, bool ownLanguage) const {
    return text(module_->shortName(bibles_, book, ownLanguage ? 1 : 0));
}

int BibleLibrary::bookCount() const {
    return module_->bookCount(bibles_);
}

int BibleLibrary::chapterCount(int book) const {
    return module_->chapterCount(bibles_, book);
}

int BibleLibrary::verseCount(int book, int chapter) const {
    return module_->verseCount(bibles_, book, chapter);
}

std::string BibleLibrary::verseText(int book, int chapter, int verse) const {
    const std::string markup =
        renderableMarkup(text(module_->verseMarkup(bibles_, book, chapter, verse)));
    // Blank markup returns early without calling the renderer.
    if (markup.find_first_not_of(" \t\r\n") == std::string::npos) return {};
    return withoutTags(text(module_->render(bibles_, markup.c_str())));
}

}  // namespace vk
