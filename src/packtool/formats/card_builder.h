#pragma once
// One card at a time, from the glyphs of its texts: widths checked, the verse kept in its
// lines or reflowed into six lines of 70 (reflow.cpp), the texts of a Unicode card in NFC.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packtool/formats.h"
#include "packtool/formats/code_page.h"
#include "packtool/formats/input.h"

namespace vk::packtool::formats {

// Builds one card at a time; any refusal leaves no card behind.
class CardBuilder {
  public:
    explicit CardBuilder(const ImportOptions& options) : options_(options), convert_(options) {}

    const ImportOptions& options() const { return options_; }
    const Converter& convert() const { return convert_; }

    // `where` stands for the card when a refusal has no character to point at.
    void start(Glyphs reference, Place where);
    // Lines as they stand, each paired with the place of its start.
    void keptLines(std::vector<std::pair<Glyphs, Place>>& lines);
    // Wraps at word boundaries: as many words as fit on each line, a word too long for
    // any line cut into line-long pieces.
    void wrapped(const Glyphs& verse, Place where);
    // The card made; the texts of a Unicode card in NFC, and refused as a whole when NFC or
    // its marks leave a field more than it holds.
    Card card();

  private:
    void upperUnicode(const Glyphs& reference);

    const ImportOptions& options_;
    Converter convert_;
    Card card_;
    Place where_;
};

// Reads a card with `read` and hands it on, or hands on why it was refused; false when
// it was refused.
template <typename Read>
bool oneCard(CardSink& sink, Read&& read) {
    try {
        std::optional<Card> card = read();
        if (card) sink.card(std::move(*card));
        return true;
    } catch (Refusal& refusal) {
        sink.refused(std::move(refusal.error));
        return false;
    }
}

// ---- measuring glyphs

void trimRight(Glyphs& glyphs);
// Columns of the glyphs [from, to): a code page 437 byte takes one, a code point as many
// as a terminal gives it.
int columnsOf(const Glyphs& glyphs, std::size_t from, std::size_t to, bool unicode);
// The first glyph of [from, to) past `limit` columns, or `to`.
std::size_t firstPast(const Glyphs& glyphs, std::size_t from, std::size_t to, int limit,
                      bool unicode);
void appendBytes(std::string& out, const Glyphs& glyphs, std::size_t from, std::size_t to,
                 bool unicode);
std::string bytesOf(const Glyphs& glyphs, bool unicode);

}  // namespace vk::packtool::formats
