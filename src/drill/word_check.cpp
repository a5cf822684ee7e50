#include "drill/word_check.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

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
    Word word{line, static_cast<int>(from), static_cast<int>(to - from), {}};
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

std::vector<Word> splitWords(std::string_view text, int line) {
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

std::vector<Word> wordsOfLines(std::span<const std::string> lines) {
    std::vector<Word> words;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (isNoteLine(lines[k])) continue;
        std::vector<Word> line = splitWords(lines[k], static_cast<int>(k));
        words.insert(words.end(), std::make_move_iterator(line.begin()),
                     std::make_move_iterator(line.end()));
    }
    return words;
}

WordCheck checkWords(const std::vector<Word>& verse, std::string_view answer) {
    const std::vector<Word> typed = splitWords(answer);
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

bool sameReference(std::string_view stored, std::string_view typed) {
    auto normal = [](std::string_view text) {
        std::string out;
        for (unsigned char c : text) {
            if (c == ' ') {
                if (!out.empty() && out.back() != ' ') out += ' ';
                continue;
            }
            if (c == '.' || c == ',') c = ':';
            out += static_cast<char>(upperCase(c));
        }
        if (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    return normal(stored) == normal(typed);
}

}  // namespace vk
