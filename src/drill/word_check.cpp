#include "drill/word_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "records/bible_books.h"
#include "text/unicode_text.h"
#include "text/utf8.h"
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

namespace {

// The words of each line.
std::vector<std::vector<Word>> lineWords(std::span<const std::string> lines, PackKind kind) {
    std::vector<std::vector<Word>> out;
    out.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        out.push_back(splitWords(lines[k], static_cast<int>(k), kind));
    return out;
}

std::vector<bool> notesOf(std::span<const std::string> lines,
                          const std::vector<std::vector<Word>>& words) {
    std::vector<bool> notes(lines.size(), false);
    bool verse = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        notes[k] = isNoteLine(lines[k]);
        verse = verse || (!notes[k] && !words[k].empty());
    }
    if (!verse) notes.assign(lines.size(), false);
    return notes;
}

}  // namespace

std::vector<bool> noteLines(std::span<const std::string> lines, PackKind kind) {
    return notesOf(lines, lineWords(lines, kind));
}

std::vector<Word> wordsOfLines(std::span<const std::string> lines, PackKind kind) {
    std::vector<std::vector<Word>> byLine = lineWords(lines, kind);
    const std::vector<bool> notes = notesOf(lines, byLine);
    std::vector<Word> words;
    for (std::size_t k = 0; k < byLine.size(); ++k)
        for (Word& w : byLine[k]) {
            w.note = notes[k];
            words.push_back(std::move(w));
        }
    return words;
}

namespace {

// A word's key as characters: code points of a Unicode text, bytes of the code page.
std::u32string charactersOf(const std::string& key, PackKind kind) {
    std::u32string out;
    out.reserve(key.size());
    if (kind == PackKind::Classic) {
        for (const char c : key) out += static_cast<char32_t>(static_cast<unsigned char>(c));
        return out;
    }
    for (std::size_t i = 0; i < key.size();) {
        const utf8::Decoded d = utf8::decodeNext(std::string_view(key).substr(i));
        out += d.codePoint;
        i += std::max<std::size_t>(d.length, 1);
    }
    return out;
}

// Whether a slip in the word would still be a slip: four letters or more, and no digit, as
// a number typed wrong is a wrong number.
bool slipsAllowed(const std::u32string& key, PackKind kind) {
    if (key.size() < 4) return false;
    int letters = 0;
    for (const char32_t c : key) {
        const bool letter = kind == PackKind::Classic
                                ? words::isLetter(static_cast<unsigned char>(c))
                                : unicode::isLetter(c);
        const bool wordCharacter = kind == PackKind::Classic
                                       ? words::isWordCharacter(static_cast<unsigned char>(c))
                                       : unicode::isWordCharacter(c);
        if (wordCharacter && !letter) return false;
        if (letter) ++letters;
    }
    return letters >= 4;
}

// One character wrong, missing or extra, or two next to each other swapped (the
// Damerau-Levenshtein distance 1); `a` and `b` differ.
bool oneSlipApart(std::u32string_view a, std::u32string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    if (a.size() - b.size() > 1) return false;
    std::size_t i = 0;
    while (i < b.size() && a[i] == b[i]) ++i;
    if (a.size() != b.size()) return a.substr(i + 1) == b.substr(i);
    if (i == a.size()) return false;
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);
}

// The letters of a word as bits (a character's number modulo 64): two words one slip apart
// differ in two of them at most.
std::uint64_t letterBits(std::u32string_view characters) {
    std::uint64_t bits = 0;
    for (const char32_t c : characters) bits |= std::uint64_t{1} << (c % 64);
    return bits;
}

bool atMostTwoBits(std::uint64_t bits) {
    bits &= bits - 1;
    bits &= bits - 1;
    return bits == 0;
}

// What pairing a word of the verse with a typed one is worth, by the kind of pair. Each kind
// is worth more than all pairs of the kinds after it together (a step more than there can be
// pairs), so that the best alignment has as many right words as can be, then as many slips,
// then as many pairs.
enum class Pair : unsigned char { None, Right, Slip, Other };
using Worth = std::array<std::int64_t, 4>;

// The words of a verse set against those of an answer: the kind of pair each word of the
// one makes with each of the other, found once, then the best alignment of some of the
// verse's words with every word of the answer.
class Aligner {
  public:
    Aligner(const std::vector<Word>& verse, const std::vector<Word>& typed, PackKind kind)
        : n_(verse.size()), m_(typed.size()), pairs_(n_ * m_, Pair::Other) {
        // Words as numbers, so that the table compares integers.
        std::unordered_map<std::string, int> numbers;
        auto numberOf = [&](const std::string& key) {
            return numbers.emplace(key, static_cast<int>(numbers.size())).first->second;
        };
        std::vector<int> a, b;
        a.reserve(n_);
        b.reserve(m_);
        for (const Word& w : verse) a.push_back(numberOf(w.key));
        for (const Word& w : typed) b.push_back(numberOf(w.key));
        std::vector<std::u32string> typedCharacters;
        std::vector<std::uint64_t> typedBits;
        for (std::size_t i = 0; i < n_; ++i) {
            const std::u32string characters = charactersOf(verse[i].key, kind);
            const bool slips = slipsAllowed(characters, kind);
            if (slips && typedCharacters.empty())
                for (const Word& w : typed) {
                    typedCharacters.push_back(charactersOf(w.key, kind));
                    typedBits.push_back(letterBits(typedCharacters.back()));
                }
            const std::uint64_t bits = letterBits(characters);
            for (std::size_t j = 0; j < m_; ++j) {
                Pair& pair = pairs_[i * m_ + j];
                if (a[i] == b[j]) {
                    pair = Pair::Right;
                } else if (slips) {
                    const std::u32string& t = typedCharacters[j];
                    if (characters.size() + 1 >= t.size() && t.size() + 1 >= characters.size() &&
                        atMostTwoBits(bits ^ typedBits[j]) && oneSlipApart(characters, t))
                        pair = Pair::Slip;
                }
            }
        }
    }

    struct Alignment {
        std::vector<int> typedAt;  // per word aligned
        std::vector<Pair> pairs;
    };

    // More than the pairs an alignment can have.
    std::int64_t step() const { return static_cast<std::int64_t>(std::min(n_, m_)) + 1; }

    // The best alignment of the verse's words `rows`, in order, each worth what `worth` says
    // of it, at most step() cubed.
    Alignment align(const std::vector<std::size_t>& rows, const std::vector<Worth>& worth) const {
        // A card's table is of 32-bit numbers, half the memory to fill.
        constexpr std::int64_t kLargestStep32 = 1290;  // cubed, within 2^31
        return step() < kLargestStep32 ? alignAs<std::int32_t>(rows, worth)
                                       : alignAs<std::int64_t>(rows, worth);
    }

  private:
    template <typename Value>
    Alignment alignAs(const std::vector<std::size_t>& rows, const std::vector<Worth>& worth) const {
        const std::size_t n = rows.size(), m = m_;
        // Where the best alignment of rows[i..] and typed[j..] goes from (i, j): kept for the
        // walk, so that only two rows of the worths are.
        enum class Step : unsigned char { Pair, NextWord, NextTyped };
        std::vector<Step> steps(n * m);
        std::vector<Value> below(m + 1, 0), row(m + 1, 0);
        for (std::size_t i = n; i-- > 0;) {
            const Pair* pairs = pairs_.data() + rows[i] * m;
            std::array<Value, 4> w;
            for (std::size_t k = 0; k < w.size(); ++k) w[k] = static_cast<Value>(worth[i][k]);
            Step* step = steps.data() + i * m;
            // Only the running maximum along the row waits on the cell before: the rest is
            // the row below.
            Value along = 0;
            for (std::size_t j = m; j-- > 0;) {
                const Value v = w[static_cast<std::size_t>(pairs[j])];
                const Value paired = v + below[j + 1];
                along = std::max(along, std::max(below[j], paired));
                row[j] = along;
                // As early a pair as can be: a repeated word typed once is taken for its first
                // appearance.
                step[j] = v > 0 && along == paired ? Step::Pair
                          : along == below[j]      ? Step::NextWord
                                                   : Step::NextTyped;
            }
            std::swap(row, below);
        }

        Alignment out{std::vector<int>(n, -1), std::vector<Pair>(n, Pair::None)};
        for (std::size_t i = 0, j = 0; i < n && j < m;) {
            switch (steps[i * m + j]) {
                case Step::Pair:
                    out.typedAt[i] = static_cast<int>(j);
                    out.pairs[i] = pairs_[rows[i] * m + j];
                    ++i;
                    ++j;
                    break;
                case Step::NextWord:
                    ++i;
                    break;
                case Step::NextTyped:
                    ++j;
                    break;
            }
        }
        return out;
    }

    std::size_t n_, m_;
    std::vector<Pair> pairs_;  // pairs_[i * m_ + j]: verse word i with typed word j
};

// The words of the verse the answer is held to: every word but those of the note lines it
// has no word of, right or slipped. A word of the verse, right or slipped, weighs more than
// any of a note's here, so that a word typed for the verse is not taken for a note's.
std::vector<std::size_t> heldTo(const std::vector<Word>& verse, const Aligner& aligner) {
    std::vector<std::size_t> all(verse.size());
    for (std::size_t i = 0; i < verse.size(); ++i) all[i] = i;
    if (std::none_of(verse.begin(), verse.end(), [](const Word& w) { return w.note; })) return all;
    const std::int64_t step = aligner.step();
    std::vector<Worth> worth;
    for (const Word& w : verse)
        worth.push_back(w.note ? Worth{0, 1, 1, 0} : Worth{0, step, step, 0});
    const Aligner::Alignment first = aligner.align(all, worth);
    std::vector<int> typedLines;
    for (std::size_t i = 0; i < verse.size(); ++i)
        if (verse[i].note && first.typedAt[i] >= 0) typedLines.push_back(verse[i].line);
    std::vector<std::size_t> held;
    for (std::size_t i = 0; i < verse.size(); ++i)
        if (!verse[i].note ||
            std::find(typedLines.begin(), typedLines.end(), verse[i].line) != typedLines.end())
            held.push_back(i);
    return held;
}

}  // namespace

WordCheck checkWords(const std::vector<Word>& verse, std::string_view answer, PackKind kind) {
    WordCheck check;
    check.typed = splitWords(answer, 0, kind);
    const Aligner aligner(verse, check.typed, kind);
    const std::vector<std::size_t> held = heldTo(verse, aligner);
    for (const std::size_t i : held) check.words.push_back(verse[i]);
    const std::int64_t step = aligner.step();
    const std::vector<Worth> worth(held.size(), Worth{0, step * step, step, 1});
    const Aligner::Alignment alignment = aligner.align(held, worth);
    check.typedAt = alignment.typedAt;
    int paired = 0;
    for (const Pair pair : alignment.pairs) {
        const WordMark mark = pair == Pair::Right  ? WordMark::Right
                              : pair == Pair::Slip ? WordMark::Slip
                                                   : WordMark::Missed;
        check.marks.push_back(mark);
        check.right.push_back(mark == WordMark::Right);
        if (mark == WordMark::Right) ++check.rightCount;
        if (mark == WordMark::Slip) ++check.slipCount;
        if (pair != Pair::None) ++paired;
    }
    check.extraCount = static_cast<int>(check.typed.size()) - paired;
    return check;
}

bool sameReference(std::string_view stored, std::string_view typed, PackKind kind) {
    bool same = false;
    if (kind == PackKind::Unicode) {
        same =
            normalReference(unicode::caseFold(stored)) == normalReference(unicode::caseFold(typed));
    } else {
        auto upper = [](std::string_view text) {
            std::string out(text);
            for (char& c : out) c = static_cast<char>(upperCase(static_cast<unsigned char>(c)));
            return out;
        };
        same = normalReference(upper(stored)) == normalReference(upper(typed));
    }
    if (same) return true;
    const std::optional<BookReference> book = bookReference(stored, kind);
    return book && book == bookReference(typed, kind);
}

}  // namespace vk
