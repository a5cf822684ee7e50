// Between the two kinds of pack: a classic card's texts in UTF-8, and a Unicode card's in
// code page 437 as an import of kept lines would make them.
#include <utility>
#include <vector>

#include "packtool/formats.h"
#include "packtool/formats/card_builder.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace vk::packtool {

using formats::CardBuilder;
using formats::Field;
using formats::Glyphs;
using formats::Place;
using formats::Refusal;
using formats::Sources;

Card toUnicodeCard(const Card& classic) {
    Card card{cp437::toUtf8(classic.reference), {}};
    for (std::size_t k = 0; k < card.lines.size(); ++k)
        card.lines[k] = cp437::toUtf8(classic.lines[k]);
    return card;
}

ClassicCard toClassicCard(const Card& unicode, bool fold) {
    // As an import of kept lines: the same code page conversion, folding and refusals.
    ImportOptions options;
    options.keepLines = true;
    options.fold = fold;
    CardBuilder builder(options);
    auto sourcesOfField = [](std::string_view text, int field) {
        Sources chars;
        int column = 1;
        for (std::size_t k = 0; k < text.size(); ++column) {
            const utf8::Decoded d = utf8::decodeNext(text.substr(k));
            if (d.status != utf8::Status::Complete)
                formats::refuse({field, column}, "invalid UTF-8");
            chars.push_back({d.codePoint, {field, column}});
            k += d.length;
        }
        return chars;
    };
    try {
        builder.start(
            builder.convert().glyphsOf(sourcesOfField(unicode.reference, 0), Field::Reference),
            Place{0, 1});
        std::vector<std::pair<Glyphs, Place>> kept;
        for (std::size_t k = 0; k < unicode.lines.size(); ++k) {
            const int field = static_cast<int>(k) + 1;
            kept.emplace_back(
                builder.convert().glyphsOf(sourcesOfField(unicode.lines[k], field), Field::Line),
                Place{field, 1});
        }
        builder.keptLines(kept);
        return {builder.card(), {}};
    } catch (Refusal& refusal) {
        return {std::nullopt, std::move(refusal.error)};
    }
}

}  // namespace vk::packtool
