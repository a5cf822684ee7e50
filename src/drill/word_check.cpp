#include "drill/word_check.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "text/unicode_text.h"
#include "text/words.h"

namespace vk {

namespace {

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

std::vector<Word> splitWords(std::string_view text, int line, PackKind kind) {
    std::vector<words::TextWord> found =
        kind == PackKind::Unicode ? words::utf8Words(text) : words::codePageWords(text);
    std::vector<Word> out;
    out.reserve(found.size());
    for (words::TextWord& w : found)
        out.push_back({line, w.start, w.length, w.column, std::move(w.key)});
    return out;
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
