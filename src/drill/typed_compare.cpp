#include "drill/typed_compare.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "text/unicode_text.h"
#include "text/words.h"

namespace vk {

namespace {

// A character of a text as the letters are compared.
struct Letter {
    int offset = 0;
    int length = 0;
    std::string folded;
};

std::vector<Letter> lettersOf(std::string_view text, PackKind kind) {
    std::vector<Letter> out;
    if (kind == PackKind::Classic) {
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            out.push_back({static_cast<int>(i), 1,
                           words::foldCharacter(static_cast<unsigned char>(text[i]))});
        return out;
    }
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(text))
        out.push_back({static_cast<int>(unit.offset), static_cast<int>(unit.length),
                       unicode::foldForComparison(text.substr(unit.offset, unit.length))});
    return out;
}

// The letters of `letters` that `matched` does not hold, as runs; a character that folds to
// nothing is never one of them.
std::vector<ShadedRun> unmatchedRuns(const std::vector<Letter>& letters,
                                     const std::vector<bool>& matched) {
    std::vector<ShadedRun> runs;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (matched[i] || letters[i].folded.empty()) continue;
        if (!runs.empty() && runs.back().offset + runs.back().length == letters[i].offset)
            runs.back().length += letters[i].length;
        else
            runs.push_back({letters[i].offset, letters[i].length, Shade::Letter});
    }
    return runs;
}

int widthOf(std::string_view text, PackKind kind) {
    return kind == PackKind::Classic ? static_cast<int>(text.size()) : unicode::columnWidth(text);
}

// The longest start of `text` that takes at most `columns` columns, whole characters only.
std::string_view startWithin(std::string_view text, int columns, PackKind kind) {
    columns = std::max(columns, 0);
    if (kind == PackKind::Unicode) return unicode::startWithin(text, columns);
    return text.substr(0, static_cast<std::size_t>(columns));
}

// A word of the answer as typed, between spaces: its pieces in their shades.
struct Token {
    std::vector<std::pair<std::string, Shade>> pieces;
    int width = 0;
    bool differs = false;  // a word not right in it, or one left out beside it
};

std::vector<Token> tokensOf(std::string_view typed, const WordCheck& check,
                            const AnswerShades& shades, const std::vector<bool>& nearGap,
                            PackKind kind) {
    std::vector<Token> tokens;
    std::size_t next = 0;  // the first word of the answer not yet in a token
    for (std::size_t begin = 0; begin < typed.size();) {
        if (typed[begin] == ' ') {
            ++begin;
            continue;
        }
        std::size_t end = typed.find(' ', begin);
        if (end == std::string_view::npos) end = typed.size();
        Token token;
        std::size_t cursor = begin;
        // Measured piece by piece, as each is drawn.
        auto add = [&](std::size_t from, std::size_t to, Shade shade) {
            if (to <= from) return;
            token.pieces.emplace_back(std::string(typed.substr(from, to - from)), shade);
            token.width += widthOf(token.pieces.back().first, kind);
        };
        for (; next < check.typed.size() && static_cast<std::size_t>(check.typed[next].start) < end;
             ++next) {
            const std::size_t start = static_cast<std::size_t>(check.typed[next].start);
            token.differs = token.differs || nearGap[next];
            for (const ShadedRun& run : shades.typed[next]) {
                const std::size_t from = start + static_cast<std::size_t>(run.offset);
                add(cursor, from, Shade::Plain);
                add(from, from + static_cast<std::size_t>(run.length), run.shade);
                cursor = from + static_cast<std::size_t>(run.length);
                token.differs = token.differs || run.shade != Shade::Plain;
            }
        }
        add(cursor, end, Shade::Plain);
        tokens.push_back(std::move(token));
        begin = end;
    }
    return tokens;
}

// Per word of the answer: whether a word of the card was left out right before or after it.
std::vector<bool> besideLeftOut(const WordCheck& check) {
    std::vector<bool> near(check.typed.size(), false);
    int last = -1;  // the word of the answer set against the last word of the card
    bool gap = false;
    for (std::size_t i = 0; i < check.words.size(); ++i) {
        const int at = check.typedAt[i];
        if (at < 0) {
            gap = gap || check.marks[i] != WordMark::Right;
            continue;
        }
        if (gap) {
            near[static_cast<std::size_t>(at)] = true;
            if (last >= 0) near[static_cast<std::size_t>(last)] = true;
        }
        gap = false;
        last = at;
    }
    if (gap && last >= 0) near[static_cast<std::size_t>(last)] = true;
    return near;
}

// Tokens placed one after the other into the rows.
class Placer {
  public:
    Placer(int rows, int width, int reserved, PackKind kind)
        : rows_(rows), width_(width), reserved_(reserved), kind_(kind) {}

    // False when the token does not fit (a token cut across rows may then be partly placed).
    bool place(const Token& token) {
        const int at = column_ == 0 ? 0 : column_ + 1;
        if (at + token.width <= room(row_)) return put(token, row_, at);
        if (token.width <= room(row_ + 1)) return put(token, row_ + 1, 0);
        if (token.width <= width_) return false;
        return cut(token, at);
    }
    // kLeftOut after what was placed, where the reserved columns keep room for it.
    void endWithLeftOut() {
        const int size = static_cast<int>(kLeftOut.size());
        int at = column_ == 0 ? 0 : column_ + 1;
        if (at + size > width_) {
            ++row_;
            at = 0;
        }
        pieces_.push_back({row_, at, std::string(kLeftOut), Shade::Plain});
    }
    std::vector<RowPiece> take() { return std::move(pieces_); }

  private:
    int room(int row) const {
        if (row >= rows_) return -1;
        return row == rows_ - 1 ? width_ - reserved_ : width_;
    }
    bool put(const Token& token, int row, int at) {
        row_ = row;
        column_ = at;
        for (const auto& [text, shade] : token.pieces) {
            pieces_.push_back({row_, column_, text, shade});
            column_ += widthOf(text, kind_);
        }
        return true;
    }
    // A token longer than a row, from the end of the row or the start of the next; the rows
    // stay where they are when it runs out of them.
    bool cut(const Token& token, int at) {
        if (at >= room(row_)) {
            if (row_ + 1 >= rows_) return false;
            ++row_;
            at = 0;
        }
        column_ = at;
        for (const auto& [text, shade] : token.pieces) {
            std::string_view rest = text;
            while (!rest.empty()) {
                const std::string_view part = startWithin(rest, room(row_) - column_, kind_);
                if (part.empty()) {
                    // A character wider than a row fits none.
                    if (column_ == 0 || row_ + 1 >= rows_) return false;
                    ++row_;
                    column_ = 0;
                    continue;
                }
                pieces_.push_back({row_, column_, std::string(part), shade});
                column_ += widthOf(part, kind_);
                rest.remove_prefix(part.size());
            }
        }
        return true;
    }

    int rows_, width_, reserved_;
    PackKind kind_;
    int row_ = 0, column_ = 0;
    std::vector<RowPiece> pieces_;
};

std::optional<std::vector<RowPiece>> laidOut(const std::vector<const Token*>& tokens, int rows,
                                             int width, PackKind kind) {
    Placer placer(rows, width, 0, kind);
    for (const Token* token : tokens)
        if (!placer.place(*token)) return std::nullopt;
    return placer.take();
}

// As many of the tokens as the rows hold with kLeftOut after them.
std::vector<RowPiece> laidOutCut(const std::vector<const Token*>& tokens, int rows, int width,
                                 PackKind kind) {
    Placer placer(rows, width, static_cast<int>(kLeftOut.size()) + 1, kind);
    for (const Token* token : tokens)
        if (!placer.place(*token)) break;
    placer.endWithLeftOut();
    return placer.take();
}

}  // namespace

LetterDifference differingLetters(std::string_view first, std::string_view second, PackKind kind) {
    const std::vector<Letter> a = lettersOf(first, kind), b = lettersOf(second, kind);
    const std::size_t n = a.size(), m = b.size();
    // The longest run of letters in order that both have: lengths from each (i, j) onwards.
    std::vector<std::uint16_t> longest((n + 1) * (m + 1), 0);
    auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            longest[at(i, j)] = !a[i].folded.empty() && a[i].folded == b[j].folded
                                    ? static_cast<std::uint16_t>(longest[at(i + 1, j + 1)] + 1)
                                    : std::max(longest[at(i + 1, j)], longest[at(i, j + 1)]);
    std::vector<bool> matchedA(n, false), matchedB(m, false);
    const int matched = longest[at(0, 0)];
    auto compared = [](const std::vector<Letter>& letters) {
        return static_cast<int>(std::count_if(letters.begin(), letters.end(),
                                              [](const Letter& l) { return !l.folded.empty(); }));
    };
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (!a[i].folded.empty() && a[i].folded == b[j].folded &&
            longest[at(i, j)] == longest[at(i + 1, j + 1)] + 1) {
            matchedA[i++] = true;
            matchedB[j++] = true;
        } else if (longest[at(i + 1, j)] >= longest[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return {unmatchedRuns(a, matchedA), unmatchedRuns(b, matchedB), matched,
            std::max(compared(a), compared(b))};
}

std::vector<ShadedRun> shadedText(int length, Shade shade, const std::vector<ShadedRun>& letters) {
    std::vector<ShadedRun> runs;
    int cursor = 0;
    for (const ShadedRun& letter : letters) {
        if (letter.offset > cursor) runs.push_back({cursor, letter.offset - cursor, shade});
        runs.push_back({letter.offset, letter.length, Shade::Letter});
        cursor = letter.offset + letter.length;
    }
    if (cursor < length) runs.push_back({cursor, length - cursor, shade});
    return runs;
}

AnswerShades shadeAnswer(const WordCheck& check, std::span<const std::string> lines,
                         std::string_view typed, PackKind kind) {
    AnswerShades out;
    out.card.resize(check.words.size());
    out.typed.resize(check.typed.size());
    std::vector<bool> setAgainst(check.typed.size(), false);
    for (std::size_t i = 0; i < check.words.size(); ++i) {
        const int j = check.typedAt[i];
        if (j >= 0) setAgainst[static_cast<std::size_t>(j)] = true;
        if (check.marks[i] == WordMark::Right) continue;
        const Word& word = check.words[i];
        if (j < 0) {
            out.card[i] = {{0, word.length, Shade::Missed}};
            continue;
        }
        const Word& answer = check.typed[static_cast<std::size_t>(j)];
        const Shade shade = check.marks[i] == WordMark::Slip ? Shade::Slip : Shade::Missed;
        LetterDifference letters =
            differingLetters(std::string_view(lines[static_cast<std::size_t>(word.line)])
                                 .substr(static_cast<std::size_t>(word.start),
                                         static_cast<std::size_t>(word.length)),
                             typed.substr(static_cast<std::size_t>(answer.start),
                                          static_cast<std::size_t>(answer.length)),
                             kind);
        if (!letters.alike()) letters = {};
        out.card[i] = shadedText(word.length, shade, letters.first);
        out.typed[static_cast<std::size_t>(j)] = shadedText(answer.length, shade, letters.second);
    }
    for (std::size_t j = 0; j < check.typed.size(); ++j)
        if (!setAgainst[j]) out.typed[j] = {{0, check.typed[j].length, Shade::Missed}};
    return out;
}

std::vector<RowPiece> answerRows(std::string_view typed, const WordCheck& check,
                                 const AnswerShades& shades, int rows, int width, PackKind kind) {
    const std::vector<Token> tokens = tokensOf(typed, check, shades, besideLeftOut(check), kind);
    const int count = static_cast<int>(tokens.size());
    // How far each token stands from the nearest that differs.
    std::vector<int> distance(tokens.size(), INT_MAX);
    for (int i = 0, last = -1; i < count; ++i) {
        if (tokens[i].differs) last = i;
        if (last >= 0) distance[i] = i - last;
    }
    for (int i = count - 1, last = -1; i >= 0; --i) {
        if (tokens[i].differs) last = i;
        if (last >= 0) distance[i] = std::min(distance[i], last - i);
    }
    const bool differs =
        std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.differs; });
    const Token leftOut{
        {{std::string(kLeftOut), Shade::Plain}}, static_cast<int>(kLeftOut.size()), false};
    // The tokens within `reach` of a difference; a run of others that is wider than kLeftOut
    // gives way to it.
    auto within = [&](int reach) {
        std::vector<const Token*> kept;
        for (int i = 0; i < count;) {
            if (!differs || distance[i] <= reach) {
                kept.push_back(&tokens[i++]);
                continue;
            }
            int end = i, runWidth = -1;
            for (; end < count && distance[end] > reach; ++end) runWidth += tokens[end].width + 1;
            if (runWidth > static_cast<int>(kLeftOut.size())) {
                kept.push_back(&leftOut);
            } else {
                for (int k = i; k < end; ++k) kept.push_back(&tokens[k]);
            }
            i = end;
        }
        return kept;
    };
    int farthest = 0;
    for (const int d : distance)
        if (d != INT_MAX) farthest = std::max(farthest, d);
    for (int reach = farthest; reach >= 0; --reach) {
        if (auto placed = laidOut(within(reach), rows, width, kind)) return std::move(*placed);
        if (!differs) break;
    }
    return laidOutCut(within(0), rows, width, kind);
}

}  // namespace vk
