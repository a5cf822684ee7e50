#include "drill/word_check.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk {

namespace {

// The plain letters of the accented letters of code page 437 from 128 to 165; empty for
// the signs among them.
constexpr std::array<const char*, 38> kAccentedLetters = {
    "c", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "a", "a", "e", "ae", "ae",
    "o", "o", "o", "u", "u", "y", "o", "u", "",  "",  "",  "",  "",  "a", "i", "o", "u", "n",  "n",
};
constexpr unsigned char kFirstAccented = 128;
constexpr unsigned char kSharpS = 225;
constexpr unsigned char kNoBreakSpace = 255;

// Shown as blanks, or a line break: they part words.
bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0 || c == kNoBreakSpace;
}

bool isAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isLetter(unsigned char c) {
    if (isAsciiLetter(c) || c == kSharpS) return true;
    if (c < kFirstAccented || c >= kFirstAccented + kAccentedLetters.size()) return false;
    return kAccentedLetters[c - kFirstAccented][0] != '\0';
}

// Letter case only: the accents of a reference are not loosened.
unsigned char upperCase(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    constexpr std::array<std::pair<unsigned char, unsigned char>, 8> kPairs = {{
        {135, 128},
        {129, 154},
        {130, 144},
        {132, 142},
        {134, 143},
        {145, 146},
        {148, 153},
        {164, 165},
    }};
    for (const auto& [lower, upper] : kPairs)
        if (c == lower) return upper;
    return c;
}

// Apostrophes as a keyboard types them: "don’t" typed as "don't" is the same word.
std::string withPlainApostrophes(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (std::size_t i = 0; i < key.size();) {
        bool curly = false;
        for (const std::string_view apostrophe : {"\u2019", "\u2018", "\u02BC"})
            if (key.substr(i, apostrophe.size()) == apostrophe) {
                out += '\'';
                i += apostrophe.size();
                curly = true;
                break;
            }
        if (!curly) out += key[i++];
    }
    return out;
}

// A piece of a text as the word rules look at it: a character of the code page, or a
// Unicode character with its marks (a display unit).
struct Piece {
    std::size_t offset;
    std::size_t length;
    int column;  // columns before it
    bool space;
    bool dash;
    bool letter;
    bool wordCharacter;  // a letter or digit (or mark)
    bool wordOfItsOwn;   // a character of a script written without spaces
};

std::vector<Piece> piecesOf(std::string_view text, PackKind kind) {
    std::vector<Piece> pieces;
    if (kind == PackKind::Classic) {
        pieces.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            pieces.push_back({i, 1, static_cast<int>(i), isSpace(c), c == '-', isLetter(c),
                              isWordCharacter(c), false});
        }
        return pieces;
    }
    int column = 0;
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(text)) {
        const char32_t code = utf8::decodeNext(text.substr(unit.offset, unit.length)).codePoint;
        pieces.push_back({unit.offset, unit.length, column,
                          unicode::isSpace(code) || code == U'\t' || code == U'\n',
                          unicode::isDash(code), unicode::isLetter(code),
                          unicode::isWordCharacter(code), unicode::isWordOfItsOwn(code)});
        column += unit.width;
    }
    return pieces;
}

// A word as it is compared: each code page character folded, or the Unicode text folded
// whole.
std::string keyOf(std::string_view word, PackKind kind) {
    if (kind == PackKind::Unicode) return withPlainApostrophes(unicode::foldForComparison(word));
    std::string key;
    for (const char c : word) key += foldCharacter(static_cast<unsigned char>(c));
    return key;
}

// Where a word ends at piece i: a space, a run of dashes, or one dash between letters.
std::size_t separatorLength(const std::vector<Piece>& pieces, std::size_t i) {
    if (pieces[i].space) return 1;
    if (!pieces[i].dash) return 0;
    std::size_t end = i;
    while (end < pieces.size() && pieces[end].dash) ++end;
    if (end - i >= 2) return end - i;
    const bool letterBefore = i > 0 && pieces[i - 1].letter;
    const bool letterAfter = end < pieces.size() && pieces[end].letter;
    return letterBefore && letterAfter ? 1 : 0;
}

std::string normalReference(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == ' ') {
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        if (c == '.' || c == ',') c = ':';
        out += static_cast<char>(c);
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

bool isWordCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || isLetter(c);
}

std::string foldCharacter(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 'a'));
    if (c == kSharpS) return "ss";
    if (c >= kFirstAccented && c < kFirstAccented + kAccentedLetters.size()) {
        const char* plain = kAccentedLetters[c - kFirstAccented];
        if (plain[0] != '\0') return plain;
    }
    return std::string(1, static_cast<char>(c));
}

std::vector<Word> splitWords(std::string_view text, int line, PackKind kind) {
    const std::vector<Piece> pieces = piecesOf(text, kind);
    std::vector<Word> words;
    // The pieces [from, to) as a word, from its first to its last letter or digit.
    auto add = [&](std::size_t from, std::size_t to) {
        while (from < to && !pieces[from].wordCharacter) ++from;
        while (to > from && !pieces[to - 1].wordCharacter) --to;
        if (from == to) return;
        const std::size_t start = pieces[from].offset;
        const std::size_t end = pieces[to - 1].offset + pieces[to - 1].length;
        Word word{line, static_cast<int>(start), static_cast<int>(end - start), pieces[from].column,
                  keyOf(text.substr(start, end - start), kind)};
        // A filler that folds away is no word: nothing typed could stand for it.
        if (!word.key.empty()) words.push_back(std::move(word));
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < pieces.size();) {
        if (pieces[i].wordOfItsOwn) {
            add(start, i);
            add(i, i + 1);
            start = ++i;
            continue;
        }
        const std::size_t separator = separatorLength(pieces, i);
        if (separator == 0) {
            ++i;
            continue;
        }
        add(start, i);
        i += separator;
        start = i;
    }
    add(start, pieces.size());
    return words;
}

bool isNoteLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const char open = line[first];
    const char close = line[line.find_last_not_of(' ')];
    return (open == '(' && close == ')') || (open == '[' && close == ']');
}

std::vector<Word> wordsOfLines(std::span<const std::string> lines, PackKind kind) {
    std::vector<Word> words;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (isNoteLine(lines[k])) continue;
        std::vector<Word> line = splitWords(lines[k], static_cast<int>(k), kind);
        words.insert(words.end(), std::make_move_iterator(line.begin()),
                     std::make_move_iterator(line.end()));
    }
    return words;
}

WordCheck checkWords(const std::vector<Word>& verse, std::string_view answer, PackKind kind) {
    const std::vector<Word> typed = splitWords(answer, 0, kind);
    // Words as numbers, so that the table compares integers.
    std::unordered_map<std::string, int> numbers;
    auto numberOf = [&](const std::string& key) {
        return numbers.emplace(key, static_cast<int>(numbers.size())).first->second;
    };
    std::vector<int> a, b;
    a.reserve(verse.size());
    b.reserve(typed.size());
    for (const Word& w : verse) a.push_back(numberOf(w.key));
    for (const Word& w : typed) b.push_back(numberOf(w.key));

    // length[i][j]: the longest common subsequence of a[i..] and b[j..].
    const std::size_t n = a.size(), m = b.size();
    std::vector<int> length((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> int& { return length[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));

    WordCheck check;
    check.right.assign(n, false);
    // Walked from the front, a word is matched as early as it can be: a repeated word
    // typed once is taken for its first appearance.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (a[i] == b[j]) {
            check.right[i] = true;
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    check.rightCount = at(0, 0);
    check.extraCount = static_cast<int>(m) - check.rightCount;
    return check;
}

bool sameReference(std::string_view stored, std::string_view typed, PackKind kind) {
    if (kind == PackKind::Unicode)
        return normalReference(unicode::caseFold(stored)) ==
               normalReference(unicode::caseFold(typed));
    auto upper = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(upperCase(static_cast<unsigned char>(c)));
        return out;
    };
    return normalReference(upper(stored)) == normalReference(upper(typed));
}

}  // namespace vk
