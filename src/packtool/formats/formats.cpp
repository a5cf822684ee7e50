/*
 * Ties the import and export calls to the reader or writer of each format. An import first turns
 * down the options that no reader serves, then gives the whole text to one reader, which reports
 * cards and refusals to the sink as it goes. An export goes through CardWriter: add() for each
 * card in order, then finish() once, with first_ as the state kept between them.
 */
#include "packtool/formats.h"

#include <algorithm>

#include "packtool/formats/crib.h"
#include "packtool/formats/csv.h"
#include "packtool/formats/input.h"
#include "packtool/formats/json.h"
#include "packtool/formats/text.h"
#include "packtool/formats/tsv.h"

namespace vk::packtool {

void importCards(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    if (options.format == Format::Crib) {
        sink.refused({0, 0, "a crib cannot be imported"});
        return;
    }
    // Refused for the input as a whole, before any of it is read; place 0, 0 stands for no
    // character.
    if (options.keepLines && options.format != Format::Text && options.format != Format::Json) {
        sink.refused({0, 0, "lines are kept as they stand in text and json only"});
        return;
    }
    switch (options.format) {
        case Format::Text:
            formats::importText(utf8, options, sink);
            break;
        case Format::Tsv:
            formats::importTsv(utf8, options, sink);
            break;
        case Format::Csv:
            formats::importCsv(utf8, options, sink);
            break;
        case Format::Json:
            formats::importJson(utf8, options, sink);
            break;
        // Already refused above; the case is here so that the switch names each format.
        case Format::Crib:
            break;
    }
}

// Collects what the streaming import reports. Cards and errors go to separate lists, so a refused
// card does not keep the others from coming back.
ImportResult importCards(std::string_view utf8, const ImportOptions& options) {
    struct Collected : CardSink {
        ImportResult result;
        void card(Card&& card) override { result.cards.push_back(std::move(card)); }
        void refused(InputError&& error) override { result.errors.push_back(std::move(error)); }
    } collected;
    importCards(utf8, options, collected);
    return std::move(collected.result);
}

void CardWriter::add(const Card& card, std::string& out) {
    const bool first = first_;
    // Cleared before the writer runs, so just one card is written as the first; finish() reads the
    // same flag to learn whether there was a card at all.
    first_ = false;
    switch (format_) {
        case Format::Text:
            formats::writeText(card, unicode_, first, out);
            return;
        case Format::Crib:
            formats::writeCrib(card, unicode_, first, out);
            return;
        case Format::Tsv:
            formats::writeTsv(card, unicode_, first, out);
            return;
        case Format::Csv:
            formats::writeCsv(card, unicode_, first, out);
            return;
        case Format::Json:
            formats::writeJson(card, unicode_, first, out);
            return;
    }
}

// Json alone needs a closing, and needs it without cards too, where the text becomes an empty
// array.
void CardWriter::finish(std::string& out) {
    if (format_ == Format::Json) formats::finishJson(first_, out);
}

std::string exportCards(const std::vector<Card>& cards, Format format, bool unicode) {
    std::string out;
    CardWriter writer(format, unicode);
    for (const Card& card : cards) writer.add(card, out);
    writer.finish(out);
    return out;
}

Format formatForName(std::string_view fileName) {
    // Lowers only the letters of the file name, so a suffix has to be given in small letters:
    // "PSALMS.CSV" matches ".csv". The size test comes first because the subtraction below would
    // wrap on a shorter name.
    auto endsWith = [fileName](std::string_view suffix) {
        if (fileName.size() < suffix.size()) return false;
        const std::string_view tail = fileName.substr(fileName.size() - suffix.size());
        return std::equal(tail.begin(), tail.end(), suffix.begin(),
                          [](char a, char b) { return formats::lowerAscii(a) == b; });
    };
    if (endsWith(".tsv")) return Format::Tsv;
    if (endsWith(".csv")) return Format::Csv;
    if (endsWith(".json")) return Format::Json;
    // Any other name reads as text; no name gives Crib.
    return Format::Text;
}

// One byte for one byte, so a reference measured before keeps its width.
char upperCase437(char byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
    // Letters whose capital the code page holds too: ç ü é ä å æ ö ñ, and Greek σ φ.
    switch (static_cast<unsigned char>(byte)) {
        // The cast matters where char is signed: 0x87 would be negative there and match no case.
        case 0x87:
            return '\x80';
        case 0x81:
            return '\x9A';
        case 0x82:
            return '\x90';
        case 0x84:
            return '\x8E';
        case 0x86:
            return '\x8F';
        case 0x91:
            return '\x92';
        case 0x94:
            return '\x99';
        case 0xA4:
            return '\xA5';
        case 0xE5:
            return '\xE4';
        case 0xED:
            return '\xE8';
        default:
            return byte;
    }
}

}  // namespace vk::packtool
