#pragma once
// The text formats versekit-pack reads cards from and writes them to. Pure functions of
// their arguments: the caller reads and writes the files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"

namespace vk::packtool {

enum class Format { Text, Tsv, Csv, Json, Crib };  // Crib is written, never read

struct ImportOptions {
    Format format = Format::Text;
    bool keepLines = false;  // take the verse lines as they stand instead of wrapping them
    bool upper = false;      // upper-case the references
};

struct ImportResult {
    std::vector<Card> cards;          // empty when error is set
    std::optional<InputError> error;  // the first reason the input was refused
};

// Parses UTF-8 text into cards whose texts fit the record: references without trailing
// spaces, unused verse lines empty. Never throws on any input.
ImportResult importCards(std::string_view utf8, const ImportOptions& options);

// Writes cards as UTF-8 text in a format.
std::string exportCards(const std::vector<Card>& cards, Format format);

// The same, a piece of the cards at a time, for a pack read in pieces: the pieces and the
// end together are the text exportCards gives for all the cards.
class CardExport {
  public:
    explicit CardExport(Format format) : format_(format) {}
    std::string piece(const std::vector<Card>& cards);
    std::string end() const;

  private:
    Format format_;
    bool first_ = true;  // no card written yet
};

// The format a file name's extension stands for (.tsv, .csv, .json in any letter case);
// any other name, "-" included, is text.
Format formatForName(std::string_view fileName);

}  // namespace vk::packtool
