#include "platform/verse_markup.h"

#include <array>

namespace vk {

namespace {

struct Element {
    std::string_view open;   // the start of its opening tag
    std::string_view close;  // its closing tag
};

// OSIS notes and titles, and GBF's footnotes.
constexpr std::array<Element, 3> kRemoved = {{
    {"<note", "</note>"},
    {"<title", "</title>"},
    {"<RF>", "<Rf>"},
}};

// Whether `markup` has the opening tag `open` at `at` (not, say, "<notes").
bool opensAt(std::string_view markup, std::size_t at, std::string_view open) {
    if (markup.substr(at, open.size()) != open) return false;
    if (open.back() == '>') return true;
    const std::size_t next = at + open.size();
    return next < markup.size() && (markup[next] == ' ' || markup[next] == '>' ||
                                    markup[next] == '/' || markup[next] == '\t');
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
        out += ' ';
        if (markup[tagEnd - 1] == '/') {  // <note .../> holds nothing
            i = tagEnd + 1;
            continue;
        }
        const std::size_t close = markup.find(found->close, tagEnd + 1);
        i = close == std::string_view::npos ? markup.size() : close + found->close.size();
    }
    return out;
}

}  // namespace vk
