// The word check of a typed answer: a verse (lines parted by newlines) and an answer,
// parted by the first NUL. Whatever the bytes, every typed word is right, slipped, wrong or
// extra, each set against one word of the verse at most and in order, the verse typed as it
// stands is all right with its note lines or without them, and line breaks in the answer
// change nothing; a reference read with the book table names a book of it. The reference check, the
// field's wrapping and the first letters are held to their own rules on the same bytes. The same
// holds for the texts of a Unicode pack: the verse lines as its cards show them, the answer as any
// bytes. What the reveal shows of it: runs over each word of either side in order, and the
// answer's rows never beyond their rows and columns, each piece a part of the answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drill/answer_field.h"
#include "drill/first_letters.h"
#include "drill/typed_compare.h"
#include "drill/word_check.h"
#include "records/bible_books.h"
#include "records/card_text.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// The words held to are the verse's, note lines left out or not; each typed word is set
// against one of them at most, in order, and the counts are those of the marks.
void checkCounts(const vk::WordCheck& result, const std::vector<vk::Word>& verse) {
    const std::size_t n = result.words.size();
    check(n <= verse.size() && result.right.size() == n && result.marks.size() == n &&
          result.typedAt.size() == n);
    // Only note words are left out.
    std::size_t k = 0;
    for (const vk::Word& held : result.words) {
        while (k < verse.size() && (verse[k].line != held.line || verse[k].start != held.start)) {
            check(verse[k].note);
            ++k;
        }
        check(k < verse.size());
        ++k;
    }
    for (; k < verse.size(); ++k) check(verse[k].note);
    int right = 0, slips = 0, paired = 0, last = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const vk::WordMark mark = result.marks[i];
        check(result.right[i] == (mark == vk::WordMark::Right));
        right += mark == vk::WordMark::Right;
        slips += mark == vk::WordMark::Slip;
        const int at = result.typedAt[i];
        check(at >= -1 && at < static_cast<int>(result.typed.size()));
        check(mark == vk::WordMark::Missed || at >= 0);
        if (at < 0) continue;
        check(at > last);
        last = at;
        ++paired;
        if (mark == vk::WordMark::Right) check(result.typed[at].key == result.words[i].key);
        if (mark == vk::WordMark::Slip) check(result.typed[at].key != result.words[i].key);
    }
    check(result.rightCount == right && result.slipCount == slips);
    check(result.extraCount >= 0 &&
          paired + result.extraCount == static_cast<int>(result.typed.size()));
}

// Runs that cover a word of `length` bytes from its start, in order; none for a right word.
void checkRuns(const std::vector<vk::ShadedRun>& runs, int length, bool right) {
    check(right == runs.empty());
    int at = 0;
    for (const vk::ShadedRun& run : runs) {
        check(run.offset == at && run.length > 0);
        at += run.length;
    }
    check(runs.empty() || at == length);
}

void checkShown(const vk::WordCheck& result, const std::vector<std::string>& lines,
                std::string_view answer, vk::PackKind kind) {
    const vk::AnswerShades shades = vk::shadeAnswer(result, lines, answer, kind);
    check(shades.card.size() == result.words.size() && shades.typed.size() == result.typed.size());
    std::vector<bool> setAgainst(result.typed.size(), false);
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        const bool right = result.marks[i] == vk::WordMark::Right;
        checkRuns(shades.card[i], result.words[i].length, right);
        if (result.typedAt[i] < 0) continue;
        setAgainst[static_cast<std::size_t>(result.typedAt[i])] = true;
        checkRuns(shades.typed[static_cast<std::size_t>(result.typedAt[i])],
                  result.typed[static_cast<std::size_t>(result.typedAt[i])].length, right);
    }
    for (std::size_t j = 0; j < result.typed.size(); ++j)
        if (!setAgainst[j]) checkRuns(shades.typed[j], result.typed[j].length, false);
    auto width = [kind](std::string_view text) {
        return kind == vk::PackKind::Classic ? static_cast<int>(text.size())
                                             : vk::unicode::columnWidth(text);
    };
    for (const auto& [rows, columns] : {std::pair{2, 63}, std::pair{6, 70}}) {
        int row = 0, end = 0;
        for (const vk::RowPiece& piece :
             vk::answerRows(answer, result, shades, rows, columns, kind)) {
            check(piece.row >= row && piece.row < rows && !piece.text.empty());
            if (piece.row > row) end = 0;
            row = piece.row;
            check(piece.column >= end && piece.column + width(piece.text) <= columns);
            end = piece.column + width(piece.text);
            check(piece.text == vk::kLeftOut || answer.find(piece.text) != std::string_view::npos);
        }
    }
}

// The verse typed as it stands is all right: with its note lines, and without them.
void checkTypedAsItStands(const std::vector<std::string>& lines, const std::vector<vk::Word>& verse,
                          vk::PackKind kind) {
    const std::vector<bool> notes = vk::noteLines(lines, kind);
    std::string all, withoutNotes;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        all += lines[k] + " ";
        if (!notes[k]) withoutNotes += lines[k] + " ";
    }
    const vk::WordCheck whole = vk::checkWords(verse, all, kind);
    check(whole.correct() && whole.rightCount == static_cast<int>(verse.size()));
    const vk::WordCheck without = vk::checkWords(verse, withoutNotes, kind);
    check(without.correct() &&
          without.rightCount ==
              static_cast<int>(std::count_if(verse.begin(), verse.end(),
                                             [](const vk::Word& w) { return !w.note; })));
}

// A reference read with the book table: a book of it, and numbers of digits, ":" and "-".
void checkBookReference(std::string_view text, vk::PackKind kind) {
    const std::optional<vk::BookReference> read = vk::bookReference(text, kind);
    if (!read) return;
    check(read->book >= 1 && read->book <= vk::kBibleBookCount && !read->numbers.empty());
    check(read->numbers.find_first_not_of("0123456789:-") == std::string::npos);
    check(vk::bibleBookNamed(vk::bibleBookId(read->book))->book == read->book);
}

void checkClassic(std::string_view verseText, std::string_view answer) {
    const std::vector<std::string> lines = linesOf(verseText);
    const std::vector<vk::Word> verse = vk::wordsOfLines(lines);

    const vk::WordCheck result = vk::checkWords(verse, answer);
    checkCounts(result, verse);
    check(result.typed.size() == vk::splitWords(answer).size());
    checkShown(result, lines, answer, vk::PackKind::Classic);

    // Line breaks for spaces and spaces for line breaks: the same words.
    std::string broken(answer);
    for (char& c : broken) c = c == ' ' ? '\n' : c == '\n' ? ' ' : c;
    const vk::WordCheck rebroken = vk::checkWords(verse, broken);
    check(rebroken.marks == result.marks && rebroken.typedAt == result.typedAt &&
          rebroken.extraCount == result.extraCount);

    checkTypedAsItStands(lines, verse, vk::PackKind::Classic);

    // Every word stands where it says, and begins and ends with a letter or digit.
    for (const vk::Word& w : verse) {
        const std::string& line = lines[w.line];
        check(w.length > 0 && w.start >= 0 && w.start + w.length <= static_cast<int>(line.size()));
        check(vk::isWordCharacter(static_cast<unsigned char>(line[w.start])));
        check(vk::isWordCharacter(static_cast<unsigned char>(line[w.start + w.length - 1])));
    }

    check(vk::sameReference(answer, answer));
    check(vk::sameReference(verseText, answer) == vk::sameReference(answer, verseText));
    checkBookReference(answer, vk::PackKind::Classic);

    // The field's rows: never wider than the field, and nothing but spaces at row ends lost.
    if (auto rows = vk::wrapAnswer(answer, 6, 70)) {
        check(!rows->empty() && rows->size() <= 6);
        std::size_t kept = 0;
        for (const std::string& row : *rows) {
            check(row.size() <= 70);
            kept += row.size();
        }
        check(kept <= answer.size() &&
              answer.size() - kept <=
                  static_cast<std::size_t>(std::count(answer.begin(), answer.end(), ' ')));
    }

    // Typing each word's first letter shows the whole verse without a miss.
    vk::FirstLetters letters(lines);
    for (const vk::Word& w : letters.words()) {
        const auto step = letters.press(std::string(1, lines[w.line][w.start]));
        check(step == vk::FirstLetters::Step::Right);
    }
    check(letters.finished() && letters.misses() == 0);
    for (const std::string& line : lines) check(vk::hiddenLine(line).size() == line.size());
}

// A shown line of a Unicode card, as every screen gets it from its record.
std::string shownLine(std::string_view line) {
    return vk::shownField(line, vk::kUnicodeLineLimits);
}

void checkUnicode(std::string_view verseText, std::string_view answer) {
    constexpr vk::PackKind kUnicode = vk::PackKind::Unicode;
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(verseText)) lines.push_back(shownLine(line));
    const std::vector<vk::Word> verse = vk::wordsOfLines(lines, kUnicode);

    const vk::WordCheck result = vk::checkWords(verse, answer, kUnicode);
    checkCounts(result, verse);
    check(result.typed.size() == vk::splitWords(answer, 0, kUnicode).size());
    checkShown(result, lines, answer, kUnicode);

    checkTypedAsItStands(lines, verse, kUnicode);

    // Every word stands where it says: its bytes in its line, its column where they start.
    for (const vk::Word& w : verse) {
        const std::string& line = lines[w.line];
        check(w.length > 0 && w.start >= 0 && w.start + w.length <= static_cast<int>(line.size()));
        check(vk::unicode::isWordCharacter(
            vk::utf8::decodeNext(std::string_view(line).substr(w.start)).codePoint));
        check(w.column == vk::unicode::columnWidth(std::string_view(line).substr(0, w.start)));
    }

    check(vk::sameReference(answer, answer, kUnicode));
    check(vk::sameReference(verseText, answer, kUnicode) ==
          vk::sameReference(answer, verseText, kUnicode));
    checkBookReference(answer, kUnicode);

    // The answer typed a character a key: the field's rows never grow wider than the field.
    vk::AnswerField field(6, 70, kUnicode);
    const std::string valid = vk::unicode::validUtf8(answer);
    for (std::size_t i = 0; i < valid.size();) {
        const std::size_t length = vk::utf8::decodeNext(std::string_view(valid).substr(i)).length;
        field.press(valid.substr(i, length));
        i += length;
    }
    check(!field.rows().empty() && field.rows().size() <= 6);
    for (const std::string& row : field.rows()) check(vk::unicode::columnWidth(row) <= 70);

    // The hidden lines keep every column where it was.
    for (const std::string& line : lines)
        check(vk::unicode::columnWidth(vk::hiddenLine(line, kUnicode)) ==
              vk::unicode::columnWidth(line));

    // Typing each word's first character (a key is one character, without the marks that
    // follow it) shows the whole verse without a miss.
    vk::FirstLetters letters(lines, kUnicode);
    for (const vk::Word& w : letters.words()) {
        const std::string_view word = std::string_view(lines[w.line]).substr(w.start, w.length);
        const std::string key(word.substr(0, vk::utf8::decodeNext(word).length));
        if (vk::unicode::foldForComparison(key).empty()) return;  // a filler first
        check(letters.press(key) == vk::FirstLetters::Step::Right);
    }
    check(letters.finished() && letters.misses() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\0');
    const std::string_view verseText = bytes.substr(0, cut);
    const std::string_view answer =
        cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    checkClassic(verseText, answer);
    checkUnicode(verseText, answer);
    return 0;
}
