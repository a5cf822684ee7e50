#include "platform/bible_library.h"

#include <listkey.h>
#include <markupfiltmgr.h>
#include <swlog.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <cstring>

#include "platform/verse_markup.h"

namespace vk {

namespace {

// A range of more verses than this is not a card anyone memorises; it stops a whole book
// from being read.
constexpr int kMostVerses = 400;

bool isBible(const sword::SWModule& module) {
    return std::strcmp(module.getType(), "Biblical Texts") == 0;
}

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

bool valid(const sword::VerseKey& key) {
    return key.getChapter() >= 1 && key.getChapter() <= key.getChapterMax() &&
           key.getVerse() >= 1 && key.getVerse() <= key.getVerseMax();
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

struct BibleLibrary::State {
    sword::SWMgr manager{new sword::MarkupFilterMgr(sword::FMT_PLAIN)};
};

BibleLibrary::BibleLibrary() {
    // The library's own complaints (a missing folder, say) are not the user's business.
    sword::SWLog::getSystemLog()->setLogLevel(0);
    state_ = std::make_unique<State>();
    for (const char* option : {"Footnotes", "Strong's Numbers", "Morphological Tags", "Headings",
                               "Cross-references", "Words of Christ in Red"})
        state_->manager.setGlobalOption(option, "Off");
}

BibleLibrary::~BibleLibrary() = default;

std::vector<BibleInfo> BibleLibrary::bibles() const {
    std::vector<BibleInfo> found;
    for (const auto& [name, module] : state_->manager.getModules()) {
        if (!module || !isBible(*module)) continue;
        found.push_back({text(module->getConfigEntry("Abbreviation")), text(module->getName()),
                         text(module->getLanguage()), text(module->getDescription())});
    }
    return found;
}

PassageLookup BibleLibrary::lookUp(const std::string& moduleName, const std::string& references,
                                   const std::string& context) const {
    PassageLookup result;
    sword::SWModule* module = state_->manager.getModule(moduleName.c_str());
    if (!module) {
        result.error = "no Bible named " + moduleName;
        return result;
    }
    std::unique_ptr<sword::SWKey> baseKey(module->createKey());
    auto* base = dynamic_cast<sword::VerseKey*>(baseKey.get());
    if (!base) {
        result.error = moduleName + " is not arranged by verses";
        return result;
    }
    // Out-of-range chapters and verses must be refused, not rolled over into another book.
    base->setAutoNormalize(false);
    std::string last = context.empty() ? std::string(base->getText()) : context;
    std::size_t start = 0;
    while (start <= references.size()) {
        std::size_t end = references.find(';', start);
        if (end == std::string::npos) end = references.size();
        const std::string piece = trimmed(references.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        sword::ListKey list = base->parseVerseList(piece.c_str(), last.c_str(), true);
        if (list.getCount() == 0) {
            result.error = "not a reference this Bible knows";
            result.errorPiece = piece;
            return result;
        }
        for (int i = 0; i < list.getCount(); ++i) {
            auto* element = dynamic_cast<sword::VerseKey*>(list.getElement(i));
            if (!element) continue;
            sword::VerseKey first(element->isBoundSet() ? element->getLowerBound() : *element);
            sword::VerseKey final(element->isBoundSet() ? element->getUpperBound() : *element);
            if (!valid(first) || !valid(final)) {
                result.error = "no such chapter or verse";
                result.errorPiece = piece;
                return result;
            }
            Passage passage;
            passage.text = piece;
            passage.firstBook = text(first.getBookAbbrev());
            passage.lastBook = text(final.getBookAbbrev());
            passage.firstChapter = first.getChapter();
            passage.firstVerse = first.getVerse();
            passage.lastChapter = final.getChapter();
            passage.lastVerse = final.getVerse();
            sword::VerseKey verse(first);
            verse.setAutoNormalize(true);
            for (int n = 0; n < kMostVerses; ++n) {
                module->setKey(verse);
                const std::string raw = module->getRawEntry();
                if (trimmed(raw).empty()) {
                    result.error = "not in this Bible (" + moduleName + ")";
                    result.errorPiece = piece;
                    return result;
                }
                const std::string markup = withoutNotesAndTitles(raw);
                passage.verses.push_back(module->renderText(markup.c_str()).c_str());
                if (verse.compare(final) >= 0) break;
                verse.increment();
                if (verse.popError()) break;
            }
            last = final.getText();
            result.passages.push_back(std::move(passage));
        }
    }
    return result;
}

}  // namespace vk
