// versekit-pack's export of damaged packs: any bytes read as a pack of each kind, as export
// reads them (recordsOf, fromRecord), written in every format, whole and in parts of whole
// records as the command reads a pack it knows the kind of. Nothing crashes or is undefined;
// the parts give the text of the whole; every text is valid UTF-8; json parses back to the
// pack's cards, each with its texts as export gives them (without their fill); a classic
// pack's text, tsv, csv and crib hold no control character, and tsv one line per card.
//
// Input: byte 0 the parts' lengths in records (1 to 8, then again); the rest the pack.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"
#include "packtool/formats.h"
#include "packtool/formats/output.h"
#include "records/unicode_record.h"
#include "text/unicode_text.h"

namespace {

using vk::PackKind;
using vk::packtool::Card;
using vk::packtool::Format;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "pack_export_fuzz: %s\n", what);
    __builtin_trap();
}

// A control character other than the line breaks (csv's CR LF) and tabs the formats are made
// of.
bool hasControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        const bool lineEnd = text[i] == '\n' || (text.substr(i, 2) == "\r\n");
        if ((code < 0x20 && !lineEnd && text[i] != '\t') || code == 0x7F) return true;
    }
    return false;
}

constexpr Format kFormats[] = {Format::Text, Format::Tsv, Format::Csv, Format::Json, Format::Crib};

void exportPack(std::string_view bytes, PackKind kind, std::uint8_t cuts) {
    const bool unicode = kind == PackKind::Unicode;
    const auto length = static_cast<std::size_t>(vk::recordLength(kind));
    std::vector<Card> cards;
    for (const std::string& record : vk::recordsOf(bytes, kind))
        cards.push_back(vk::packtool::fromRecord(record, kind));

    for (const Format format : kFormats) {
        const std::string whole = vk::packtool::exportCards(cards, format, unicode);
        // In parts, as the command reads a pack whose name tells its kind: whole records, a
        // partial last one only in the last part.
        std::string parted;
        vk::packtool::CardWriter writer(format, unicode);
        unsigned turn = 0;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t records = 1 + ((cuts >> (turn++ % 8)) & 7);
            const std::string_view part = bytes.substr(at, records * length);
            at += part.size();
            for (const std::string& record : vk::recordsOf(part, kind))
                writer.add(vk::packtool::fromRecord(record, kind), parted);
        }
        writer.finish(parted);
        check(parted == whole, "the parts give another text than the whole");
        check(vk::unicode::isValidUtf8(whole), "an export is not valid UTF-8");

        if (format == Format::Json) {
            const nlohmann::json parsed = nlohmann::json::parse(whole);
            check(parsed.is_array() && parsed.size() == cards.size(),
                  "json of another number of cards");
            for (std::size_t n = 0; n < cards.size(); ++n) {
                const nlohmann::json& card = parsed[n];
                check(card.at("reference").get<std::string>() ==
                          vk::packtool::formats::trimmedUtf8(cards[n].reference, unicode),
                      "json of another reference");
                const nlohmann::json& lines = card.at("lines");
                check(lines.is_array() && lines.size() == 6, "json of another number of lines");
                for (std::size_t k = 0; k < 6; ++k)
                    check(lines[k].get<std::string>() ==
                              vk::packtool::formats::trimmedUtf8(cards[n].lines[k], unicode),
                          "json of another line");
            }
        }
        // A classic pack's bytes below 32 are characters of the code page, never controls; a
        // Unicode pack's controls (Esc, BEL, line breaks) are written by their names.
        if (format != Format::Json)
            check(!hasControl(whole), "a control character in the text of a pack");
        if (format == Format::Tsv) {
            std::size_t lines = 0;
            for (char c : whole) lines += c == '\n';
            // A first card that reads as the header gets a header line before it.
            check(lines == cards.size() || lines == cards.size() + 1,
                  "tsv of another number of lines");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    exportPack(bytes, PackKind::Classic, data[0]);
    exportPack(bytes, PackKind::Unicode, data[0]);
    return 0;
}
