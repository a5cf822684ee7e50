#include "drill/word_check.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "platform/unicode_text.h"
#include "platform/utf8.h"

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

// Adds the part [from, to) of a text as a word, from its first to its last letter or
// digit, when it holds one.
void addWord(std::vector<Word>& words, std::string_view text, std::size_t from, std::size_t to,
             int line) {
    while (from < to && !isWordCharacter(static_cast<unsigned char>(text[from]))) ++from;
    while (to > from && !isWordCharacter(static_cast<unsigned char>(text[to - 1]))) --to;
    if (from == to) return;
    Word word{
        line, static_cast<int>(from), static_cast<int>(to - from), static_cast<int>(from), {}};
    for (std::size_t i = from; i < to; ++i)
        word.key += foldCharacter(static_cast<unsigned char>(text[i]));
    words.push_back(std::move(word));
}

// Where a word ends at offset i: a space, a run of dashes, or one dash between letters.
std::size_t separatorLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    if (isSpace(at(i))) return 1;
    if (at(i) != '-') return 0;
    std::size_t end = i;
    while (end < text.size() && at(end) == '-') ++end;
    if (end - i >= 2) return end - i;
    const bool letterBefore = i > 0 && isLetter(at(i - 1));
    const bool letterAfter = end < text.size() && isLetter(at(end));
    return letterBefore && letterAfter ? 1 : 0;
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

// ---- Unicode texts, read by display units: a character with its marks.

// A unit's character as the word rules look at it.
char32_t codeOf(std::string_view text, const unicode::DisplayUnit& unit) {
    return utf8::decodeNext(text.substr(unit.offset, unit.length)).codePoint;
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

class UnicodeWords {
  public:
    UnicodeWords(std::string_view text, int line)
        : text_(text), line_(line), units_(unicode::displayUnits(text)) {
        codes_.reserve(units_.size());
        for (const unicode::DisplayUnit& unit : units_) codes_.push_back(codeOf(text, unit));
        columns_.assign(units_.size() + 1, 0);
        for (std::size_t i = 0; i < units_.size(); ++i)
            columns_[i + 1] = columns_[i] + units_[i].width;
    }

    std::vector<Word> split() {
        std::size_t start = 0;
        for (std::size_t i = 0; i < units_.size();) {
            const char32_t code = codes_[i];
            if (unicode::isWordOfItsOwn(code)) {
                add(start, i);
                add(i, i + 1);
                start = ++i;
                continue;
            }
            const std::size_t separator = separatorLength(i);
            if (separator == 0) {
                ++i;
                continue;
            }
            add(start, i);
            i += separator;
            start = i;
        }
        add(start, units_.size());
        return std::move(words_);
    }

  private:
    bool isWordUnit(std::size_t i) const { return unicode::isWordCharacter(codes_[i]); }

    std::size_t separatorLength(std::size_t i) const {
        if (unicode::isSpace(codes_[i]) || codes_[i] == U'\t' || codes_[i] == U'\n') return 1;
        if (!unicode::isDash(codes_[i])) return 0;
        std::size_t end = i;
        while (end < units_.size() && unicode::isDash(codes_[end])) ++end;
        if (end - i >= 2) return end - i;
        const bool letterBefore = i > 0 && unicode::isLetter(codes_[i - 1]);
        const bool letterAfter = end < units_.size() && unicode::isLetter(codes_[end]);
        return letterBefore && letterAfter ? 1 : 0;
    }

    // The units [from, to) as a word, from its first to its last letter or digit.
    void add(std::size_t from, std::size_t to) {
        while (from < to && !isWordUnit(from)) ++from;
        while (to > from && !isWordUnit(to - 1)) --to;
        if (from == to) return;
        const std::size_t start = units_[from].offset;
        const std::size_t end = units_[to - 1].offset + units_[to - 1].length;
        Word word{
            line_, static_cast<int>(start), static_cast<int>(end - start), columns_[from], {}};
        word.key =
            withPlainApostrophes(unicode::foldForComparison(text_.substr(start, end - start)));
        // A filler that folds away is no word: nothing typed could stand for it.
        if (word.key.empty()) return;
        words_.push_back(std::move(word));
    }

    std::string_view text_;
    int line_;
    std::vector<unicode::DisplayUnit> units_;
    std::vector<char32_t> codes_;
    std::vector<int> columns_;  // columns before each unit
    std::vector<Word> words_;
};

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
    if (kind == PackKind::Unicode) return UnicodeWords(text, line).split();
    std::vector<Word> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t separator = separatorLength(text, i);
        if (separator == 0) {
            ++i;
            continue;
        }
        addWord(words, text, start, i, line);
        i += separator;
        start = i;
    }
    addWord(words, text, start, text.size(), line);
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
