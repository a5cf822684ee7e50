/*
 * Builds cards from runs of Bible verses. passageCards decides which verses share a card and asks
 * passageCard for each candidate run; passageCard names the run with cardReference, joins its text
 * with plainVerseText and passes both to the importer as json, so the importer's limits decide
 * what fits. Failures come back as message strings, and passageCards reads their opening words to
 * tell a run that is too long from one that fails otherwise. chooseBible and referenceLines stand
 * apart: they settle which Bible to read and which lines of a file hold references.
 */
#include "packtool/verses.h"

#include <cstdio>

#include "packtool/formats.h"
#include "text/cp437.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::packtool {

namespace {

// Upper-case in the code page's capitals: "Gén" becomes "GÉN", "Cró" "CRó".
std::string upper(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const utf8::Decoded d = utf8::decodeNext(utf8.substr(i));
        const auto byte =
            d.status == utf8::Status::Complete ? cp437::fromUnicode(d.codePoint) : std::nullopt;
        // A character the code page lacks, a byte below 0x20 or a broken sequence is copied
        // through as it came, so nothing is lost here.
        if (byte && *byte >= 0x20)
            utf8::append(out, cp437::toUnicode(static_cast<std::uint8_t>(
                                  upperCase437(static_cast<char>(*byte)))));
        else
            out.append(utf8.substr(i, d.length));
        i += d.length;
    }
    return out;
}

// Unicode's capitals, the characters as the card will hold them (NFC); bytes that are not
// UTF-8 are left for the importer to refuse rather than shown as U+FFFD.
std::string unicodeUpper(const std::string& utf8) {
    return unicode::isValidUtf8(utf8) ? unicode::upperCase(unicode::toNfc(utf8)) : utf8;
}

// Only ASCII letters change; the bytes of other UTF-8 characters pass through, so accented
// capitals in a Bible's name must be typed as they are.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string collapsed(std::string_view text) {
    std::string out;
    // A space is only noted here and written before the next visible character, so trailing space
    // is never written: " a \t b " becomes "a b".
    bool space = false;
    for (char c : text) {
        if (isSpace(c)) {
            // While nothing has been written yet the space is not noted, which drops leading
            // space.
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// UTF-8 as a json string; bytes that are not UTF-8 are left for the importer to refuse.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, the bytes of non-ASCII characters are negative and would pass the
        // test for control characters below; the cast keeps them out.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            // The escape takes six characters and the terminating null, seven in all.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// Only the first and last verse are read, so the span must be in passage order.
std::string cardReference(std::span<const Verse> verses, const CardStyle& style) {
    if (verses.empty()) return {};
    const Verse& first = verses.front();
    const Verse& last = verses.back();
    const auto place = [](const VersePosition& p) {
        return std::to_string(p.chapter) + ":" + std::to_string(p.verse);
    };
    std::string reference = first.bookName + " " + place(first.position);
    // The widest difference is tested first, because a new book or chapter needs the fuller form
    // even when the verse numbers agree: 3:16 to 4:16 must give "3:16-4:16".
    if (last.position.book != first.position.book) {
        reference.append("-").append(last.bookName).append(" ").append(place(last.position));
    } else if (last.position.chapter != first.position.chapter) {
        reference.append("-").append(place(last.position));
    } else if (last.position.verse != first.position.verse) {
        reference.append("-").append(std::to_string(last.position.verse));
    }
    if (style.keepCase) return reference;
    return style.unicode ? unicodeUpper(reference) : upper(reference);
}

std::string plainVerseText(const std::vector<std::string>& verses) {
    constexpr std::string_view kParagraphMark = "\xC2\xB6";  // U+00B6 in UTF-8
    std::string joined;
    for (const std::string& verse : verses) {
        std::string_view rest = verse;
        for (std::size_t at; (at = rest.find(kParagraphMark)) != std::string_view::npos;) {
            joined.append(rest.substr(0, at));
            // The mark becomes a space rather than nothing, so the words on either side of it stay
            // apart; collapsed() later removes any surplus.
            joined += ' ';
            rest.remove_prefix(at + kParagraphMark.size());
        }
        joined.append(rest);
        joined += ' ';
    }
    return collapsed(joined);
}

PassageCard passageCard(std::span<const Verse> verses, const CardStyle& style) {
    std::vector<std::string> texts;
    for (const Verse& verse : verses) texts.push_back(verse.text);
    // As json, the reference and the verse stay one field each whatever they hold: as
    // text, a line break or a leading "#" in a book's name would cut the card elsewhere.
    const std::string json = "[{\"reference\": " + jsonString(cardReference(verses, style)) +
                             ", \"verse\": " + jsonString(plainVerseText(texts)) + "}]";
    ImportOptions options;
    options.format = Format::Json;
    options.fold = style.fold;
    options.unicode = style.unicode;
    ImportResult result = importCards(json, options);
    if (!result.errors.empty()) return {std::nullopt, result.errors.front().message};
    if (result.cards.size() != 1) return {std::nullopt, "no text"};
    return {result.cards[0], ""};
}

PassageCards passageCards(std::span<const Verse> verses, const CardStyle& style, bool split) {
    PassageCards made;
    // Drops the cards made so far, so a passage that fails partway returns no cards at all.
    auto refuse = [&](std::span<const Verse> these, std::string error) {
        made.cards.clear();
        made.error = std::move(error);
        made.reference = cardReference(these, {.unicode = style.unicode});
        return made;
    };
    // Too much for one card: more verses than six lines hold, or a reference past 15
    // characters ("JOHN 21:25-ACTS 1:1"); fewer verses may fit.
    auto overflows = [](const std::string& error) {
        // These are the opening words of the importer's messages. If the wording there changes, a
        // full card is no longer recognised and splitting fails instead of starting the next card.
        return error.rfind("verse longer than six lines", 0) == 0 ||
               error.rfind("reference longer than", 0) == 0 ||
               error.rfind("reference wider than", 0) == 0;
    };
    if (!split) {
        PassageCard card = passageCard(verses, style);
        if (!card.card) {
            // The hint is left off for a single verse, since splitting works by whole verses and
            // could not help it.
            if (verses.size() > 1 && overflows(card.error))
                card.error += " (--split makes several cards)";
            return refuse(verses, card.error);
        }
        made.cards.push_back(std::move(*card.card));
        return made;
    }
    std::size_t start = 0;
    // Each card grows one verse at a time until the next does not fit. With five verses, if the
    // first three fit and four overflow, the card holds three and the next starts at index 3. An
    // empty span gives no cards and no error.
    while (start < verses.size()) {
        // One verse must fit by itself; this also means `end` is always past `start`, so the loop
        // moves on.
        PassageCard full = passageCard(verses.subspan(start, 1), style);
        if (!full.card) return refuse(verses.subspan(start, 1), full.error);
        std::size_t end = start + 1;
        for (; end < verses.size(); ++end) {
            PassageCard more = passageCard(verses.subspan(start, end + 1 - start), style);
            if (!more.card) {
                // Overflow merely closes the current card, and the verse that did not fit opens
                // the next one; any other error refuses the passage.
                if (overflows(more.error)) break;
                return refuse(verses.subspan(start, end + 1 - start), more.error);
            }
            // Keeps the last card that fitted, because the attempt that overflows carries none.
            full = std::move(more);
        }
        made.cards.push_back(std::move(*full.card));
        start = end;
    }
    return made;
}

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets other files link to it.
const char* const kNoBibleInstalled =
    "no Bible text is installed; Debian packages them as sword-text-kjv (the King James "
    "Version), sword-text-web (the World English Bible) and sword-text-sparv (the "
    "Reina-Valera 1909, in Spanish)";

BibleChoice chooseBible(const std::vector<BibleInfo>& bibles, const std::string& name) {
    if (bibles.empty()) return {"", "", kNoBibleInstalled};
    if (name.empty()) {
        if (bibles.size() == 1) return {bibles[0].moduleName, bibles[0].abbreviation, ""};
        std::string error = "several Bibles are installed; choose one with --bible:";
        for (const BibleInfo& b : bibles)
            error += "\n  " + (b.abbreviation.empty() ? b.moduleName : b.abbreviation) + "\t" +
                     b.moduleName + "\t" + b.description;
        return {"", "", error};
    }
    // The first match in list order wins. `name` is not empty here, so a Bible without an
    // abbreviation cannot match by that.
    for (const BibleInfo& b : bibles)
        if (lower(b.abbreviation) == lower(name) || lower(b.moduleName) == lower(name))
            return {b.moduleName, b.abbreviation, ""};
    return {"", "", "no Bible named " + name + " is installed (see versekit-pack bibles)"};
}

std::vector<ReferenceLine> referenceLines(std::string_view file) {
    std::vector<ReferenceLine> lines;
    int number = 0;
    while (!file.empty()) {
        ++number;
        const std::size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        // A last line without a newline uses up the rest of the file, which ends the loop.
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        line = line.substr(0, line.find('#'));
        // Lines may end in CR LF; where a comment was cut off, the CR went with it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!collapsed(line).empty()) lines.push_back({number, std::string(line)});
    }
    return lines;
}

}  // namespace vk::packtool
