#include "packtool/formats/code_page.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/cp437.h"
#include "text/plain_forms.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::packtool::formats {
namespace {

constexpr char32_t kNoBreakSpace = 0xA0;
constexpr char kNoBreakSpaceByte = '\xFF';

struct Fold {
    char32_t letter;
    std::uint8_t nearest;
};

constexpr Fold kFolds[] = {
#include "packtool/formats/fold_table.inc"
};

// The byte of the nearest code page 437 letter of a letter the code page lacks.
std::optional<std::uint8_t> foldedLetter(char32_t code) {
    const auto found = std::lower_bound(std::begin(kFolds), std::end(kFolds), code,
                                        [](const Fold& f, char32_t c) { return f.letter < c; });
    if (found == std::end(kFolds) || found->letter != code) return std::nullopt;
    return found->nearest;
}

// A character alone, as a field of a Unicode pack takes it.
constexpr unicode::FieldLimits kOneCharacter{"character", 2, 4};

// Why a classic pack refuses a character, in the same words whichever command writes it:
// what --fold would write instead, and that a Unicode pack keeps it as it is when it does.
std::string classicRefusal(char32_t code, std::optional<std::uint8_t> folded) {
    std::string text;
    utf8::append(text, code);
    const bool unicodeHolds =
        unicode::isCombiningMark(code) || !unicode::checkField(text, kOneCharacter);
    std::vector<std::string> hints;
    if (folded)
        hints.push_back("--fold writes it as " +
                        cp437::toUtf8(std::string(1, static_cast<char>(*folded))));
    if (unicodeHolds) hints.push_back("a .PKU pack holds it");
    std::string message = "character " + codePointName(code) + " cannot be stored in a " +
                          (unicodeHolds ? "classic pack" : "pack");
    for (std::size_t k = 0; k < hints.size(); ++k) message += (k == 0 ? " (" : "; ") + hints[k];
    return hints.empty() ? message : message + ")";
}

}  // namespace

void Converter::append(SourceSpan chars, Field field, Glyphs& out) const {
    for (const Source& c : chars) append(c, field, out);
}

Glyphs Converter::glyphsOf(SourceSpan chars, Field field) const {
    Glyphs glyphs;
    append(chars, field, glyphs);
    return glyphs;
}

void Converter::append(const Source& c, Field field, Glyphs& out) const {
    char32_t code = c.code;
    if (code >= 0x20 && code < 0x7F && code != static_cast<char32_t>(kLineSeparator)) {
        out.push_back({code, c.place});
        return;
    }
    if (code == '\t' && field != Field::Reference) code = ' ';
    if ((code == '\n' || code == '\r') && field == Field::Verse) code = ' ';
    if (options_.unicode) {
        appendUnicode(code, c.place, out);
        return;
    }
    // Kept lines take the code page's no-break space back as the byte it came from.
    if (code == kNoBreakSpace && options_.keepLines) {
        out.push_back({static_cast<unsigned char>(kNoBreakSpaceByte), c.place});
        return;
    }
    if (const std::string_view plain = plainForm(code); !plain.empty()) {
        for (char p : plain) out.push_back({static_cast<unsigned char>(p), c.place});
        return;
    }
    std::optional<std::uint8_t> byte = cp437::fromUnicode(code);
    const std::optional<std::uint8_t> folded = byte ? std::nullopt : foldedLetter(code);
    if (folded && options_.fold) byte = folded;
    // Code page 437 holds some symbols only at control codes, which terminals and
    // printers would obey rather than show.
    if (!byte || *byte < 0x20 || *byte == 0x7F) refuse(c.place, classicRefusal(c.code, folded));
    if (*byte == static_cast<std::uint8_t>(kLineSeparator))
        refuse(c.place, "\"\\\" cannot be stored in a pack");
    out.push_back({*byte, c.place});
}

// A Unicode pack keeps every character its fields allow as it is; what a field refuses
// is refused where it stands. A combining mark is looked at with its field, where it
// has the character before it.
void Converter::appendUnicode(char32_t code, Place place, Glyphs& out) {
    if (!unicode::isCombiningMark(code)) {
        std::string text;
        utf8::append(text, code);
        if (const auto refusal = unicode::checkField(text, kOneCharacter))
            refuse(place, refusal->message);
    }
    out.push_back({code, place});
}

}  // namespace vk::packtool::formats
