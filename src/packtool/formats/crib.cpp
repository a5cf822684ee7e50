#include "packtool/formats/crib.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "packtool/formats/output.h"
#include "text/cp437.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::packtool::formats {
namespace {

bool isLetterOrDigit(std::uint8_t byte) {
    const char32_t c = cp437::toUnicode(byte);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == 0xB5) return true;  // micro sign, the code page's mu
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
    return c >= 0x370 && c <= 0x3FF;
}

// "(Jesus)" -> "(J)", "world." -> "w.", "don't" -> "d": the word's first letter inside
// the punctuation around it; a word without letters stays whole.
void appendCribWord(std::string& crib, std::string_view word) {
    const auto first = std::find_if(word.begin(), word.end(), isLetterOrDigit);
    if (first == word.end()) {
        crib += word;
        return;
    }
    const auto last = std::find_if(word.rbegin(), word.rend(), isLetterOrDigit).base();
    crib.append(word.begin(), first + 1);
    crib.append(last, word.end());
}

// Words are cut at spaces, and at dashes of two hyphens or more, which stand between
// words ("sin--and" -> "s--a"); one hyphen joins the parts of a word.
std::string classicCribLine(std::string_view line) {
    std::string crib;
    std::size_t k = 0;
    while (k < line.size()) {
        if (line[k] == ' ') {
            ++k;
            continue;
        }
        std::size_t end = line.find(' ', k);
        if (end == std::string_view::npos) end = line.size();
        if (!crib.empty()) crib += ' ';
        std::string_view word = line.substr(k, end - k);
        for (;;) {
            std::size_t dash = word.find("--");
            if (dash == std::string_view::npos) {
                appendCribWord(crib, word);
                break;
            }
            std::size_t after = dash;
            while (after < word.size() && word[after] == '-') ++after;
            appendCribWord(crib, word.substr(0, dash));
            crib.append(word.substr(dash, after - dash));
            word.remove_prefix(after);
        }
        k = end;
    }
    return crib;
}

// A dash as long as the two hyphens a classic card writes for it: the em dash and longer.
bool isLongDash(char32_t code) {
    return code == 0x2014 || code == 0x2015 || code == 0x2E3A || code == 0x2E3B;
}

// The crib of a line of a Unicode card, with the words of typed recall: a letter of a script
// written without spaces (Han, kana) is a word of its own, and so stays as it is. Other words
// are parted as in a classic card, at spaces and at dashes of two hyphens or more (or an em
// dash, which a classic card holds as two hyphens), and keep their first letter or digit,
// with its marks, inside the punctuation around it.
std::string unicodeCribLine(std::string_view line) {
    struct Unit {
        std::string_view text;
        char32_t code;
    };
    std::vector<Unit> units;
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(line)) {
        const std::string_view text = line.substr(unit.offset, unit.length);
        units.push_back({text, utf8::decodeNext(text).codePoint});
    }
    std::string crib;
    // Units [from, to) of a word.
    auto addWord = [&](std::size_t from, std::size_t to) {
        std::size_t first = from;
        while (first < to && !unicode::isWordCharacter(units[first].code)) ++first;
        std::size_t last = to;
        while (last > first && !unicode::isWordCharacter(units[last - 1].code)) --last;
        for (std::size_t k = from; k < to; ++k)
            if (first == to || k <= first || k >= last) crib += units[k].text;
    };
    auto isDashUnit = [&units](std::size_t k) {
        return k < units.size() && (units[k].text == "-" || isLongDash(units[k].code));
    };
    std::size_t start = 0;
    std::size_t k = 0;
    while (k < units.size()) {
        const char32_t code = units[k].code;
        if (unicode::isSpace(code)) {
            addWord(start, k);
            if (!crib.empty() && crib.back() != ' ') crib += ' ';
            start = ++k;
            continue;
        }
        if (unicode::isWordOfItsOwn(code)) {
            addWord(start, k);
            crib += units[k].text;
            start = ++k;
            continue;
        }
        std::size_t end = k;
        bool longDash = false;
        while (isDashUnit(end)) longDash = longDash || isLongDash(units[end++].code);
        if (end - k >= 2 || longDash) {
            addWord(start, k);
            for (; k < end; ++k) crib += units[k].text;
            start = k;
            continue;
        }
        k = std::max(end, k + 1);
    }
    addWord(start, units.size());
    return crib;
}

}  // namespace

std::string cribLine(std::string_view line, bool unicode) {
    return unicode ? unicodeCribLine(line) : classicCribLine(line);
}

void writeCrib(const Card& card, bool unicode, bool first, std::string& out) {
    if (!first) out += '\n';
    out.append(trimmedUtf8(card.reference, unicode)).append("\n");
    for (const std::string& line : card.lines)
        if (const std::string crib = trimmedUtf8(cribLine(line, unicode), unicode); !crib.empty())
            out.append(crib).append("\n");
}

}  // namespace vk::packtool::formats
