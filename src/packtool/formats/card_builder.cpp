/*
 * Turns the glyphs of one card into the byte strings a Card holds, and refuses text that is too
 * wide at the glyph where it passes the limit. A card takes one round: start() clears the last
 * card and sets the reference, the verse is then filled in, and card() makes the final Unicode
 * checks and hands the card out. One flag, unicode, decides throughout whether a glyph is a code
 * point or a single byte.
 */
#include "packtool/formats/card_builder.h"

#include <algorithm>

#include "records/unicode_record.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::packtool::formats {
namespace {

int columnsOf(const Glyph& glyph, bool unicode) {
    return unicode ? unicode::codePointWidth(glyph.code) : 1;
}

std::size_t codePointCount(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); at += utf8::decodeNext(utf8.substr(at)).length)
        ++count;
    return count;
}

}  // namespace

void trimRight(Glyphs& glyphs) {
    while (!glyphs.empty() && glyphs.back().code == ' ') glyphs.pop_back();
}

// Finds the glyph that takes the running width over the limit, not the one that fills it: with a
// limit of 2 and widths 1, 1, 0, 1 the sums are 1, 2, 2, 3, so index 3 comes back and the glyph
// without width still belongs to the line.
std::size_t firstPast(const Glyphs& glyphs, std::size_t from, std::size_t to, int limit,
                      bool unicode) {
    int used = 0;
    for (std::size_t k = from; k < to; ++k) {
        used += columnsOf(glyphs[k], unicode);
        if (used > limit) return k;
    }
    return to;
}

int columnsOf(const Glyphs& glyphs, std::size_t from, std::size_t to, bool unicode) {
    int used = 0;
    for (std::size_t k = from; k < std::min(to, glyphs.size()); ++k)
        used += columnsOf(glyphs[k], unicode);
    return used;
}

// Without unicode each code is cut to one byte, which loses nothing because Converter puts only
// byte values into such glyphs.
void appendBytes(std::string& out, const Glyphs& glyphs, std::size_t from, std::size_t to,
                 bool unicode) {
    for (std::size_t k = from; k < std::min(to, glyphs.size()); ++k) {
        if (unicode)
            utf8::append(out, glyphs[k].code);
        else
            out += static_cast<char>(glyphs[k].code);
    }
}

std::string bytesOf(const Glyphs& glyphs, bool unicode) {
    std::string bytes;
    appendBytes(bytes, glyphs, 0, glyphs.size(), unicode);
    return bytes;
}

void CardBuilder::start(Glyphs reference, Place where) {
    // Trimmed before it is measured, so spaces at the end do not count against the limit.
    trimRight(reference);
    const bool unicode = options_.unicode;
    if (const std::size_t past =
            firstPast(reference, 0, reference.size(), kReferenceWidth, unicode);
        past < reference.size())
        refuse(reference[past].place,
               unicode ? "reference wider than 15 columns" : "reference longer than 15 characters");
    if (reference.empty() && !options_.keepLines) refuse(where, "empty reference");
    // Empties the lines too, so start() has to come before the verse. where_ is set ahead of
    // upperUnicode, which may refuse with it.
    card_ = Card{};
    where_ = where;
    card_.reference = bytesOf(reference, unicode);
    if (options_.upper && unicode)
        upperUnicode(reference);
    else if (options_.upper)
        for (char& c : card_.reference) c = upperCase437(c);
}

void CardBuilder::keptLines(std::vector<std::pair<Glyphs, Place>>& lines) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Tested before trimming, so a seventh line is refused even when it is blank.
        if (k == kLineCount) refuse(lines[k].second, "verse longer than six lines");
        Glyphs& line = lines[k].first;
        trimRight(line);
        const bool unicode = options_.unicode;
        if (const std::size_t past = firstPast(line, 0, line.size(), kVerseWidth, unicode);
            past < line.size())
            refuse(line[past].place, unicode ? "verse line wider than 70 columns"
                                             : "verse line longer than 70 characters");
        card_.lines[k] = bytesOf(line, unicode);
    }
}

Card CardBuilder::card() {
    if (options_.unicode) {
        // NFC may join characters and change the length of a field, so the limits are tested on
        // the joined text.
        card_.reference = unicode::toNfc(card_.reference);
        for (std::string& line : card_.lines) line = unicode::toNfc(line);
        if (const auto refusal = checkUnicodeField(card_.reference, kUnicodeReferenceLimits))
            refuse(where_, refusal->message);
        for (const std::string& line : card_.lines)
            if (const auto refusal = checkUnicodeField(line, kUnicodeLineLimits))
                refuse(where_, refusal->message);
    }
    // card_ is moved from here; the next start() makes it anew.
    return std::move(card_);
}

// Capitals may not fit where the letters did: "ɐ" takes two bytes and "Ɐ" three, and a
// Greek iota written under a letter that has no form with it becomes a letter beside
// it. They are refused as a reference too wide or too long is. NFC comes first, so that
// the capitals are those of the characters the card holds ("ᾳ" becomes "ᾼ").
void CardBuilder::upperUnicode(const Glyphs& reference) {
    card_.reference = unicode::upperCase(unicode::toNfc(card_.reference));
    const auto refusal = checkUnicodeField(card_.reference, kUnicodeReferenceLimits);
    if (!refusal) return;
    // Capitals are one for one with the characters read, unless NFC joined some.
    const bool sameCharacters = codePointCount(card_.reference) == reference.size();
    // With "e", U+0301 and "x" read, NFC leaves two characters, and character 1 is the "X" while
    // reference[1] is the mark. The counts 2 and 3 differ, so the refusal falls back to the place
    // of the card.
    refuse(sameCharacters ? reference[refusal->character].place : where_, refusal->message);
}

}  // namespace vk::packtool::formats
