#pragma once
// Cards from an installed Bible: the rules between the Bible library and the card.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"
#include "platform/bible_library.h"

namespace vk::packtool {

// "JOHN 3:16", "1COR 13:4-7", "JOHN 3:16-4:2"; the book's short name as the Bible gives
// it, upper-cased unless `keepCase`.
std::string cardReference(const Passage& passage, bool keepCase);

// The verses joined by single spaces, paragraph marks dropped, white space collapsed.
std::string plainVerseText(const std::vector<std::string>& verses);

// The card of a passage, through the same code page conversion and wrapping as import;
// without a card, the reason the passage makes none.
struct PassageCard {
    std::optional<Card> card;
    std::string error;
};
PassageCard passageCard(const Passage& passage, bool keepCase);

// The Bible to use: the one named (abbreviation or module name, any letter case), or the
// only one installed. Empty `moduleName` and a message when there is no such choice.
struct BibleChoice {
    std::string moduleName;
    std::string error;
};
BibleChoice chooseBible(const std::vector<BibleInfo>& bibles, const std::string& name);

// The lines of a reference file that hold references, "#" starting a comment.
struct ReferenceLine {
    int line = 0;  // 1-based
    std::string text;
};
std::vector<ReferenceLine> referenceLines(std::string_view file);

}  // namespace vk::packtool
