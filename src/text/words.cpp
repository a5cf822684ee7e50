#include "text/words.h"

#include <array>
#include <cstdint>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::words {
namespace {

// The plain letters of the accented letters of code page 437 from 128 to 165; empty for
// the signs among them.
constexpr std::array<const char*, 38> kAccentedLetters = {
    "c", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "a", "a", "e", "ae", "ae",
    "o", "o", "o", "u", "u", "y", "o", "u", "",  "",  "",  "",  "",  "a", "i", "o", "u", "n",  "n",
};
constexpr unsigned char kFirstAccented = 128;
constexpr unsigned char kSharpS = 225;

enum Class : std::uint8_t {
    kOther = 0,
    kLetter = 1,
    kNumber = 2,
    kSpace = 4,
};

constexpr std::array<std::uint8_t, 256> classTable() {
    std::array<std::uint8_t, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = table[c + 'a' - 'A'] = kLetter;
    for (int c = '0'; c <= '9'; ++c) table[c] = kNumber;
    // Ç ü é ... Ü, then (after ¢ £ ¥ ₧) ƒ á í ó ú ñ Ñ ª º
    for (int c = 128; c <= 154; ++c) table[c] = kLetter;
    for (int c = 159; c <= 167; ++c) table[c] = kLetter;
    // α ß Γ π Σ σ µ τ Φ Θ Ω δ, then φ ε (∞ and ∩ between and after them are signs)
    for (int c = 224; c <= 235; ++c) table[c] = kLetter;
    table[237] = table[238] = kLetter;
    table[252] = kLetter;                            // ⁿ
    table[171] = table[172] = table[253] = kNumber;  // ½ ¼ ²
    for (const int c : {0, int{'\t'}, int{'\n'}, int{'\r'}, int{' '}, 255}) table[c] = kSpace;
    return table;
}

constexpr std::array<std::uint8_t, 256> kClasses = classTable();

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

std::vector<Piece> codePagePieces(std::string_view text) {
    std::vector<Piece> pieces;
    pieces.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        pieces.push_back({i, 1, static_cast<int>(i), isSpace(c), c == '-', isLetter(c),
                          isWordCharacter(c), false});
    }
    return pieces;
}

std::vector<Piece> utf8Pieces(std::string_view text) {
    std::vector<Piece> pieces;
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

std::string codePageKey(std::string_view word) {
    std::string key;
    for (const char c : word) key += foldCharacter(static_cast<unsigned char>(c));
    return key;
}

std::string utf8Key(std::string_view word) {
    return withPlainApostrophes(unicode::foldForComparison(word));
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

template <typename Key>
std::vector<TextWord> wordsOf(std::string_view text, const std::vector<Piece>& pieces, Key key) {
    std::vector<TextWord> words;
    // The pieces [from, to) as a word, from its first to its last letter or digit.
    auto add = [&](std::size_t from, std::size_t to) {
        while (from < to && !pieces[from].wordCharacter) ++from;
        while (to > from && !pieces[to - 1].wordCharacter) --to;
        if (from == to) return;
        const std::size_t start = pieces[from].offset;
        const std::size_t end = pieces[to - 1].offset + pieces[to - 1].length;
        TextWord word{static_cast<int>(start), static_cast<int>(end - start),
                      static_cast<int>(pieces[from].length), pieces[from].column,
                      key(text.substr(start, end - start))};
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

}  // namespace

std::vector<TextWord> codePageWords(std::string_view text) {
    return wordsOf(text, codePagePieces(text), codePageKey);
}

std::vector<TextWord> utf8Words(std::string_view text) {
    return wordsOf(text, utf8Pieces(text), utf8Key);
}

bool isLetter(unsigned char c) {
    return kClasses[c] == kLetter;
}

bool isWordCharacter(unsigned char c) {
    return kClasses[c] == kLetter || kClasses[c] == kNumber;
}

bool isSpace(unsigned char c) {
    return kClasses[c] == kSpace;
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

}  // namespace vk::words
