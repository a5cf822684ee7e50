#include "formats/verse_markup.h"

#include <array>

namespace vk {

namespace {

struct Element {
    std::string_view open;   // the start of its opening tag
    std::string_view close;  // its closing tag
};

// OSIS and ThML notes and titles, and GBF's footnotes and titles.
constexpr std::array<Element, 4> kRemoved = {{
    {"<note", "</note>"},
    {"<title", "</title>"},
    {"<RF>", "<Rf>"},
    {"<TS>", "<Ts>"},
}};

bool isNameEnd(char c) {
    return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r';
}

// Whether `markup` has the opening tag `open` at `at` (not, say, "<notes").
bool opensAt(std::string_view markup, std::size_t at, std::string_view open) {
    if (markup.substr(at, open.size()) != open) return false;
    if (open.back() == '>') return true;
    const std::size_t next = at + open.size();
    return next < markup.size() && isNameEnd(markup[next]);
}

bool hasAttribute(std::string_view tag, std::string_view attribute) {
    for (std::size_t at = tag.find(attribute); at != std::string_view::npos;
         at = tag.find(attribute, at + 1)) {
        const std::size_t after = at + attribute.size();
        if (at > 0 && isNameEnd(tag[at - 1]) && after < tag.size() &&
            (tag[after] == '=' || tag[after] == ' '))
            return true;
    }
    return false;
}

bool hasValue(std::string_view tag, std::string_view attribute, std::string_view value) {
    for (const char quote : {'"', '\''}) {
        const std::string wanted =
            std::string(attribute) + "=" + quote + std::string(value) + quote;
        const std::size_t at = tag.find(wanted);
        if (at != std::string_view::npos && at > 0 && isNameEnd(tag[at - 1])) return true;
    }
    return false;
}

// The closing milestone of a book, <div eID="..." type="book"/>. Not that of a chapter:
// the Greek Esther of the WEB goes on with a verse of chapter 6 after the end of chapter 4
// in one entry.
bool endsBook(std::string_view tag) {
    return opensAt(tag, 0, "<div") && hasAttribute(tag, "eID") && hasValue(tag, "type", "book");
}

// Whether the text after `at` begins with a word, past any tags: a note before a comma
// must not leave a space before it ("I am he<note>...</note>,").
bool wordFollows(std::string_view markup, std::size_t at) {
    while (at < markup.size() && markup[at] == '<') {
        const std::size_t end = markup.find('>', at);
        if (end == std::string_view::npos) return false;
        at = end + 1;
    }
    if (at >= markup.size()) return false;
    static constexpr std::string_view kNoWord = " \t\r\n,.;:!?)]";
    if (kNoWord.find(markup[at]) != std::string_view::npos) return false;
    // Closing quotes: ’ and ” (U+2019, U+201D).
    return markup.substr(at, 3) != "\xE2\x80\x99" && markup.substr(at, 3) != "\xE2\x80\x9D";
}

}  // namespace

std::string withoutNotesAndTitles(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    std::size_t i = 0;
    while (i < markup.size()) {
        const Element* found = nullptr;
        if (markup[i] == '<') {
            for (const Element& e : kRemoved)
                if (opensAt(markup, i, e.open)) found = &e;
        }
        if (!found) {
            out += markup[i++];
            continue;
        }
        const std::size_t tagEnd = markup.find('>', i);
        if (tagEnd == std::string_view::npos) break;  // a torn tag: nothing after it is text
        if (markup[tagEnd - 1] == '/') {              // <note .../> holds nothing
            i = tagEnd + 1;
        } else {
            const std::size_t close = markup.find(found->close, tagEnd + 1);
            i = close == std::string_view::npos ? markup.size() : close + found->close.size();
        }
        if (wordFollows(markup, i)) out += ' ';
    }
    return out;
}

std::string_view verseContent(std::string_view markup) {
    for (std::size_t at = markup.find('<'); at != std::string_view::npos;
         at = markup.find('<', at + 1)) {
        const std::size_t end = markup.find('>', at);
        if (end == std::string_view::npos) break;
        if (endsBook(markup.substr(at, end + 1 - at))) return markup.substr(0, at);
    }
    return markup;
}

std::string renderableMarkup(std::string_view markup) {
    const std::string kept = withoutNotesAndTitles(verseContent(markup));
    std::string out;
    out.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size();) {
        if (opensAt(kept, i, "<w") && kept[i + 2] != '>' && kept[i + 2] != '/') {
            const std::size_t end = kept.find('>', i);
            if (end == std::string::npos) break;
            const bool empty = kept[end - 1] == '/';
            out += empty ? "<w/>" : "<w>";
            i = end + 1;
            continue;
        }
        out += kept[i++];
    }
    return out;
}

namespace {

std::string withoutTagsOnce(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const bool opens = text[i] == '<' && i + 1 < text.size() &&
                           ((text[i + 1] >= 'A' && text[i + 1] <= 'Z') ||
                            (text[i + 1] >= 'a' && text[i + 1] <= 'z') || text[i + 1] == '/' ||
                            text[i + 1] == '!' || text[i + 1] == '?');
        const std::size_t end = opens ? text.find('>', i) : std::string_view::npos;
        if (end == std::string_view::npos ||
            text.substr(i + 1, end - i - 1).find('<') != std::string_view::npos) {
            out += text[i++];
            continue;
        }
        i = end + 1;
        // The space the renderer put before the tag goes with it, unless a word follows:
        // "x <G1> y" and "x <G1>, y" lose it, "x <G1>y" keeps it.
        const bool wordAfter =
            i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' &&
            !(text[i] == ',' || text[i] == '.' || text[i] == ';' || text[i] == ':' ||
              text[i] == '!' || text[i] == '?' || text[i] == ')');
        if (!wordAfter && !out.empty() && out.back() == ' ') out.pop_back();
    }
    return out;
}

}  // namespace

std::string withoutTags(std::string_view text) {
    // Until none is left: taking one out may join two pieces into another ("<<b>G1>").
    std::string out = withoutTagsOnce(text);
    for (std::string again; (again = withoutTagsOnce(out)) != out;) out = std::move(again);
    return out;
}

}  // namespace vk
