/*
 * Blanks out a verse and runs the first-letter drill over it. The constructor fixes the words to
 * ask and, at the same index, the folded letter each one expects. press() judges one key against
 * the entry at shown_, and giveUp() spends the rest; both add one flag to right_ per word shown,
 * so shown_ is also the size of right_ and the index of the next word.
 */
#include "drill/first_letters.h"

#include "formats/key_text.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk {

namespace {

bool isWordUnit(std::string_view text, const unicode::DisplayUnit& unit) {
    return unicode::isWordCharacter(
        utf8::decodeNext(text.substr(unit.offset, unit.length)).codePoint);
}

}  // namespace

std::string hiddenLine(std::string_view line, PackKind kind) {
    if (kind == PackKind::Unicode) {
        std::string out;
        // A unit two columns wide becomes "__", so the blanks take the same columns as the word
        // later written over them.
        for (const unicode::DisplayUnit& unit : unicode::displayUnits(line))
            out += isWordUnit(line, unit) ? std::string(static_cast<std::size_t>(unit.width), '_')
                                          : unit.shown;
        return out;
    }
    std::string out(line);
    for (char& c : out)
        if (isWordCharacter(static_cast<unsigned char>(c))) c = '_';
    return out;
}

FirstLetters::FirstLetters(std::span<const std::string> lines, PackKind kind)
    : kind_(kind), notes_(noteLines(lines, kind)) {
    // With no word left to ask, finished() holds before the first key.
    for (Word& w : wordsOfLines(lines, kind))
        if (!w.note) words_.push_back(std::move(w));
    for (const Word& w : words_) {
        const std::string_view line = lines[w.line];
        firsts_.push_back(kind == PackKind::Unicode
                              ? unicode::firstLetter(line.substr(w.start, w.length))
                              : foldCharacter(static_cast<unsigned char>(line[w.start])));
    }
}

std::string FirstLetters::letterOf(const std::string& key) const {
    if (kind_ == PackKind::Classic) {
        if (key.size() != 1 || !isWordCharacter(static_cast<unsigned char>(key[0]))) return {};
        return foldCharacter(static_cast<unsigned char>(key[0]));
    }
    const std::string character = key::typedCharacter(key);
    if (character.empty() || !unicode::isWordCharacter(utf8::decodeNext(character).codePoint))
        return {};
    // A mark alone folds to nothing: it is no letter.
    return unicode::firstLetter(character);
}

FirstLetters::Step FirstLetters::press(const std::string& key) {
    // Keeps firsts_[shown_] within range once the last word is shown.
    if (finished()) return Step::Ignored;
    const std::string letter = letterOf(key);
    if (letter.empty()) return Step::Ignored;
    const bool right = letter == firsts_[shown_];
    right_.push_back(right);
    // A wrong letter moves on too: a word gets one try.
    ++shown_;
    if (!right) ++misses_;
    return right ? Step::Right : Step::Wrong;
}

void FirstLetters::giveUp() {
    while (!finished()) {
        right_.push_back(false);
        ++shown_;
        ++misses_;
    }
}

}  // namespace vk
