#pragma once
// Cards from an installed Bible: the rules between the Bible library and the card.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"
#include "packtool/references.h"
#include "platform/bible_library.h"

namespace vk::packtool {

// A verse of a passage: where it is, its book's short name as the card shows it, and its
// plain text.
struct Verse {
    VersePosition position;
    std::string bookName;
    std::string text;
};

struct CardStyle {
    bool keepCase = false;  // book names as the Bible gives them
    bool fold = false;      // letters code page 437 lacks as their nearest there
    bool unicode = false;   // a card of a Unicode pack: every character it allows kept
};

// "JOHN 3:16", "1COR 13:4-7", "JOHN 3:16-4:2", "JUDE 1:24-25", "JUAN 3:16" for the verses
// from the first to the last, the book names upper-cased unless `keepCase`: in the code
// page's capitals, or for a Unicode card in Unicode's ("ИОАННА 3:16").
std::string cardReference(std::span<const Verse> verses, const CardStyle& style);

// The verses joined by single spaces, paragraph marks dropped, white space collapsed.
std::string plainVerseText(const std::vector<std::string>& verses);

// The card of some verses, through the same code page conversion and wrapping as import;
// without a card, the reason they make none.
struct PassageCard {
    std::optional<Card> card;
    std::string error;
};
PassageCard passageCard(std::span<const Verse> verses, const CardStyle& style);

// The cards of a passage: one, or with `split` as many as it takes, each as full of whole
// verses as fits. A verse that alone does not fit one card, or a passage that does not
// without `split`, makes none: `error` says why and `reference` which.
struct PassageCards {
    std::vector<Card> cards;
    std::string error;
    std::string reference;
};
PassageCards passageCards(std::span<const Verse> verses, const CardStyle& style, bool split);

// The Bible to use: the one named (abbreviation or module name, any letter case), or the
// only one installed. Empty `moduleName` and a message when there is no such choice.
struct BibleChoice {
    std::string moduleName;
    std::string abbreviation;
    std::string error;
};
BibleChoice chooseBible(const std::vector<BibleInfo>& bibles, const std::string& name);

// What to say when no Bible is installed: the Debian packages of the three texts.
extern const char* const kNoBibleInstalled;

// The lines of a reference file that hold references, "#" starting a comment; each line
// as it is written up to its comment, so that columns count in it.
struct ReferenceLine {
    int line = 0;  // 1-based
    std::string text;
};
std::vector<ReferenceLine> referenceLines(std::string_view file);

}  // namespace vk::packtool
