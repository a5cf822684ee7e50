// Feeds arbitrary bytes to the card importer in every format and setting, and traps on any
// broken promise: every refusal has a place and a reason, a fault of the whole input leaves
// no card, accepted cards fit the record, and what was accepted survives being written out
// and read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"
#include "packtool/formats.h"

namespace {

using vk::packtool::Card;
using vk::packtool::exportCards;
using vk::packtool::Format;
using vk::packtool::importCards;
using vk::packtool::ImportOptions;
using vk::packtool::ImportResult;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void checkText(const std::string& text, std::size_t limit) {
    check(text.size() <= limit);
    check(text.empty() || text.back() != ' ');
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        check(byte >= 0x20 && byte != 0x7F && c != vk::kLineSeparator);
    }
}

void checkCard(const Card& card, bool upper) {
    checkText(card.reference, vk::kReferenceWidth);
    if (upper)
        for (char c : card.reference) check(c < 'a' || c > 'z');
    for (const std::string& line : card.lines) checkText(line, vk::kVerseWidth);
}

bool blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// Text holds a card as it stands unless a blank line inside it would read as a card break
// or its reference would read as a comment or a break.
bool textHolds(const Card& card) {
    if (blank(card.reference) || card.reference[0] == '#') return false;
    bool blankSeen = false;
    for (const std::string& line : card.lines) {
        if (!blank(line) && blankSeen) return false;
        blankSeen = blankSeen || blank(line);
    }
    return true;
}

void checkReadBack(const std::vector<Card>& cards, Format format, bool keepLines) {
    const ImportResult back =
        importCards(exportCards(cards, format), ImportOptions{format, keepLines});
    check(back.errors.empty());
    check(vk::packtool::packBytes(back.cards) == vk::packtool::packBytes(cards));
}

// A classic card goes into a Unicode pack and back unchanged.
void checkBetweenKinds(const std::vector<Card>& cards) {
    for (const Card& card : cards) {
        const Card unicode = vk::packtool::toUnicodeCard(card);
        check(static_cast<bool>(vk::packtool::toUnicodeRecord(unicode)));
        const vk::packtool::ClassicCard back = vk::packtool::toClassicCard(unicode, false);
        check(back.card && vk::packtool::toRecord(*back.card) == vk::packtool::toRecord(card));
    }
}

std::string unicodeBytes(const std::vector<Card>& cards) {
    std::string bytes;
    for (const Card& card : cards) {
        const auto record = vk::packtool::toUnicodeRecord(card);
        check(static_cast<bool>(record));
        bytes += record.bytes;
    }
    return bytes;
}

// Into a Unicode pack: every card accepted builds its record, and comes back from json and
// from a record of the other kind as it was; with --upper too, whose capitals may no longer fit.
void checkUnicode(std::string_view input, Format format, bool keepLines, bool upper) {
    ImportOptions options{format, keepLines, upper};
    options.unicode = true;
    const ImportResult result = importCards(input, options);
    for (const auto& error : result.errors) check(!error.message.empty());
    const std::string bytes = unicodeBytes(result.cards);
    ImportOptions json{Format::Json, true};
    json.unicode = true;
    const ImportResult back = importCards(exportCards(result.cards, Format::Json, true), json);
    check(back.errors.empty() && unicodeBytes(back.cards) == bytes);
    for (const Card& card : result.cards) {
        const vk::packtool::ClassicCard classic = vk::packtool::toClassicCard(card, true);
        if (classic.card)
            check(classic.card->reference.size() <= vk::kReferenceWidth);
        else
            check(!classic.error.message.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (Format format : {Format::Text, Format::Tsv, Format::Csv, Format::Json, Format::Crib}) {
        for (bool keepLines : {false, true}) {
            for (int setting = 0; setting < 4; ++setting) {
                const bool upper = setting & 1;
                const ImportResult result =
                    importCards(input, ImportOptions{format, keepLines, upper, (setting & 2) != 0});
                for (const auto& error : result.errors) {
                    check(error.line >= 0 && error.column >= 0);
                    check(!error.message.empty());
                }
                // Only text and json read verse lines as they stand; crib is never read.
                if (format == Format::Crib ||
                    (keepLines && format != Format::Text && format != Format::Json)) {
                    check(result.cards.empty() && result.errors.size() == 1);
                    continue;
                }
                for (const Card& card : result.cards) checkCard(card, upper);
                if (setting == 0) {
                    checkBetweenKinds(result.cards);
                    for (bool unicodeUpper : {false, true})
                        checkUnicode(input, format, keepLines, unicodeUpper);
                }
                for (Format out :
                     {Format::Text, Format::Tsv, Format::Csv, Format::Json, Format::Crib})
                    exportCards(result.cards, out);
                checkReadBack(result.cards, Format::Json, true);
                bool textual = true;
                for (const Card& card : result.cards) textual = textual && textHolds(card);
                if (textual) checkReadBack(result.cards, Format::Text, true);
                if (!keepLines && !result.cards.empty()) {
                    // Wrapping what was wrapped changes nothing, whichever format carried it.
                    checkReadBack(result.cards, Format::Json, false);
                    // A first card that reads as a spreadsheet's header too.
                    checkReadBack(result.cards, Format::Csv, false);
                    checkReadBack(result.cards, Format::Tsv, false);
                }
            }
        }
    }
    return 0;
}
