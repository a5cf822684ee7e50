/*
 * Compares two fields with the column names, and joins a card's lines into one. readsAsHeader
 * turns its strings into sources and asks namesColumns, so both judge the same characters alike.
 */
#include "packtool/formats/spreadsheet.h"

#include "packtool/formats/output.h"

namespace vk::packtool::formats {
namespace {

// "reference" and "verse" in any letter case, each perhaps in quotes and spaces: the
// column names a spreadsheet writes over its rows, not a card.
bool namesColumn(SourceSpan field, std::string_view name) {
    auto begin = field.begin();
    auto end = field.end();
    auto space = [](const Source& c) { return c.code == ' '; };
    while (begin != end && space(*begin)) ++begin;
    while (begin != end && space(*(end - 1))) --end;
    // The length test keeps a lone quote from counting as both ends. Spaces inside the quotes stay
    // and make the name fail.
    if (end - begin >= 2 && begin->code == '"' && (end - 1)->code == '"') {
        ++begin;
        --end;
    }
    if (static_cast<std::size_t>(end - begin) != name.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char32_t c = begin[static_cast<std::ptrdiff_t>(k)].code;
        // The range test must precede the cast, which would cut U+0176 down to 0x76, a "v".
        if (c > 0x7F || lowerAscii(static_cast<char>(c)) != name[k]) return false;
    }
    return true;
}

Sources sourcesOf(std::string_view ascii) {
    Sources chars;
    for (char c : ascii) chars.push_back({static_cast<unsigned char>(c), {}});
    return chars;
}

}  // namespace

bool namesColumns(SourceSpan reference, SourceSpan verse) {
    return namesColumn(reference, "reference") && namesColumn(verse, "verse");
}

bool readsAsHeader(const std::string& reference, const std::string& verse) {
    return namesColumns(sourcesOf(reference), sourcesOf(verse));
}

std::string oneLineVerse(const Card& card, bool unicode) {
    std::string verse;
    for (const std::string& line : card.lines) {
        std::string text = shownUtf8(line, unicode);
        // Indentation goes, so the single space added below is the only one between two lines; an
        // empty line adds none.
        text.erase(0, text.find_first_not_of(' '));
        if (!text.empty()) verse.append(verse.empty() ? "" : " ").append(text);
    }
    return verse;
}

}  // namespace vk::packtool::formats
