// Between the two kinds of pack: a classic card's texts in UTF-8, and a Unicode card's in
// code page 437 as an import of kept lines would make them.
#include <utility>
#include <vector>

#include "packtool/formats.h"
#include "packtool/formats/card_builder.h"
#include "packtool/plain_text.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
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

namespace {

constexpr auto kReferenceColumns = static_cast<std::size_t>(kReferenceWidth);
constexpr auto kLineColumns = static_cast<std::size_t>(kVerseWidth);

std::string_view classicLine(std::string_view record, int k) {
    return record.substr(static_cast<std::size_t>(verseFieldOffset(k)) + 1, kLineColumns);
}

std::string_view unicodeLine(std::string_view record, int k) {
    return record.substr(static_cast<std::size_t>(unicodeLineOffset(k)) + 1,
                         static_cast<std::size_t>(kUnicodeLineBytes));
}

}  // namespace

// A classic text holds nothing a Unicode field refuses but "\": every other byte is a
// character of the code page, in NFC, of one column and at most three bytes, so that its
// field is each byte as its character, padded.
UnicodeRecordResult unicodeRecordOf(std::string_view classicRecord) {
    bool separatorFree =
        classicRecord.substr(0, kReferenceColumns).find(kLineSeparator) == std::string_view::npos;
    for (int k = 0; k < kVerseLines; ++k)
        separatorFree = separatorFree && classicLine(classicRecord, k).find(kLineSeparator) ==
                                             std::string_view::npos;
    if (!separatorFree) return toUnicodeRecord(toUnicodeCard(fromRecord(classicRecord)));
    UnicodeRecordResult made;
    made.bytes.assign(kUnicodeRecordLength, ' ');
    // The field is padded already: its text is written without its own padding.
    auto write = [](std::string_view text, char* field) {
        writeUtf8Of(text.substr(0, unpaddedLength(text)), field);
    };
    write(classicRecord.substr(0, kReferenceColumns), made.bytes.data());
    for (int k = 0; k < kVerseLines; ++k) {
        char* const line = made.bytes.data() + unicodeLineOffset(k);
        *line = kLineSeparator;
        write(classicLine(classicRecord, k), line + 1);
    }
    return made;
}

// A Unicode field of plain characters within its columns is their code page bytes.
ClassicRecord classicRecordOf(std::string_view unicodeRecord, bool fold) {
    ClassicRecord made;
    made.bytes.assign(kPackRecordLength, ' ');
    auto plainField = [&made](std::string_view field, std::size_t at, std::size_t columns) {
        if (isPlainText(field.substr(0, columns), true) && isPadding(field.substr(columns))) {
            field.copy(made.bytes.data() + at, columns);
            return true;
        }
        return plainBytesInto(field.substr(0, unpaddedLength(field)), made.bytes.data() + at,
                              columns)
            .has_value();
    };
    bool plain = plainField(unicodeRecord.substr(0, kUnicodeReferenceBytes), 0, kReferenceColumns);
    for (int k = 0; plain && k < kVerseLines; ++k) {
        const auto at = static_cast<std::size_t>(verseFieldOffset(k));
        made.bytes[at] = kLineSeparator;
        plain = plainField(unicodeLine(unicodeRecord, k), at + 1, kLineColumns);
    }
    if (plain) return made;
    ClassicCard classic = toClassicCard(fromRecord(unicodeRecord, PackKind::Unicode), fold);
    if (!classic.card) return {{}, std::move(classic.error)};
    return {toRecord(*classic.card), {}};
}

}  // namespace vk::packtool
