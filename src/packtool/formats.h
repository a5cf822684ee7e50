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
    bool fold = false;       // a letter code page 437 lacks becomes its nearest letter there
    // Cards for a Unicode pack: texts in UTF-8 (NFC), fields measured in columns, every
    // character kept that the pack allows (`fold` has no use there).
    bool unicode = false;
};

// Where an import hands what it reads, in the order of the input.
class CardSink {
  public:
    virtual ~CardSink() = default;
    virtual void card(Card&& card) = 0;
    // A card (or a stretch of input) refused; the import goes on after it.
    virtual void refused(InputError&& error) = 0;
    // Nothing before this byte of the input is read again.
    virtual void consumed(std::size_t /*offset*/) {}
};

// Parses UTF-8 text into cards whose texts fit the record: references without trailing
// spaces, unused verse lines empty. Every card that is refused is reported with the place
// of its first fault, and the import goes on with the next card; only a fault of the whole
// input (a json syntax error, a setting the format has no use for) ends it. Never throws
// on any input; keeps no more of the input than the card it reads.
void importCards(std::string_view utf8, const ImportOptions& options, CardSink& sink);

struct ImportResult {
    std::vector<Card> cards;         // those accepted
    std::vector<InputError> errors;  // every refusal, in input order
};
ImportResult importCards(std::string_view utf8, const ImportOptions& options);

// Writes cards as UTF-8 text in a format, one card at a time: a pack of any size is
// exported without holding its text whole.
class CardWriter {
  public:
    // `unicode`: the cards' texts are UTF-8, as a Unicode pack holds them, not code page 437.
    explicit CardWriter(Format format, bool unicode = false) : format_(format), unicode_(unicode) {}
    void add(const Card& card, std::string& out);
    // What ends the text (json's closing bracket); call once, after the last card.
    void finish(std::string& out);

  private:
    Format format_;
    bool unicode_;
    bool first_ = true;
};

std::string exportCards(const std::vector<Card>& cards, Format format, bool unicode = false);

// ---- between the two kinds of pack

// A classic card as a Unicode pack holds it: its texts in UTF-8, which always fit.
Card toUnicodeCard(const Card& classic);

// A Unicode card as a classic pack holds it, with `fold` the letters code page 437 lacks as
// their nearest there; without a card, the first character it cannot hold, its place as
// field (`line`: 0 the reference, 1..6 the verse lines) and column (characters, from 1).
struct ClassicCard {
    std::optional<Card> card;
    InputError error;
};
ClassicCard toClassicCard(const Card& unicode, bool fold);

// The same for whole records: a classic record in the layout of a Unicode pack (or why
// that pack refuses it), and a Unicode record as a classic pack holds it (or the first
// character it cannot hold, placed as toClassicCard places it). A record of plain ASCII,
// as most are, is laid out again without being read as a card.
UnicodeRecordResult unicodeRecordOf(std::string_view classicRecord);
struct ClassicRecord {
    std::string bytes;  // 441 bytes, or empty when refused
    InputError error;
    explicit operator bool() const { return !bytes.empty(); }
};
ClassicRecord classicRecordOf(std::string_view unicodeRecord, bool fold);

// The format a file name's extension stands for (.tsv, .csv, .json in any letter case);
// any other name, "-" included, is text.
Format formatForName(std::string_view fileName);

// The capital of a code page 437 letter that has one there (a-z, é, ñ, ç ...); any other
// byte as it is.
char upperCase437(char byte);

}  // namespace vk::packtool
