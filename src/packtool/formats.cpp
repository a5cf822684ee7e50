#include "packtool/formats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <utility>

#include "records/unicode_record.h"
#include "text/cp437.h"
#include "text/plain_forms.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::packtool {
namespace {

constexpr std::size_t kLineCount = 6;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t kNoBreakSpace = 0xA0;
constexpr char kNoBreakSpaceByte = '\xFF';

struct Place {
    int line = 0;
    int column = 0;
};

// A character of the input and where it stood, so that every refusal can point at it
// however the text was cut up, unquoted or unescaped on the way.
struct Source {
    char32_t code;
    Place place;
};

// A character on its way into a record, with the place it came from: a code page 437 byte
// for a classic pack, a code point for a Unicode one.
struct Glyph {
    char32_t code;
    Place place;
};

using Sources = std::vector<Source>;
using SourceSpan = std::span<const Source>;
using Glyphs = std::vector<Glyph>;

// Unwinds the reading of one card to the loop that reads them all, which reports it and
// goes on with the next card.
struct Refusal {
    InputError error;
};

[[noreturn]] void refuse(Place place, std::string message) {
    throw Refusal{InputError{place.line, place.column, std::move(message)}};
}

std::string codePointName(char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ---- reading the input, a character at a time

// Strict UTF-8 with the place of every character; columns count characters, and a byte
// order mark at the start is no character of the text (columns start after it). Only the
// characters asked for are decoded, so that a text of any size is read in one pass
// without a copy.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : text_(text) {
        if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
    }

    bool atEnd() const { return at_ >= text_.size(); }
    bool atLineStart() const {
        return at_ == 0 || text_[at_ - 1] == '\n' ||
               (at_ == kByteOrderMark.size() && text_.substr(0, at_) == kByteOrderMark);
    }
    char peekByte() const { return atEnd() ? '\0' : text_[at_]; }
    std::size_t offset() const { return at_; }
    Place place() const { return place_; }

    // The character here (at the end: none). Invalid UTF-8 is refused where it stands.
    std::optional<char32_t> peek() const {
        if (atEnd()) return std::nullopt;
        return decodeAt(at_).codePoint;
    }
    // The character after the one here; invalid UTF-8 there is refused once it is here.
    std::optional<char32_t> peekSecond() const {
        if (atEnd()) return std::nullopt;
        const std::size_t next = at_ + decodeAt(at_).length;
        if (next >= text_.size()) return std::nullopt;
        return utf8::decodeNext(text_.substr(next)).codePoint;
    }

    Source take() {
        const utf8::Decoded d = decodeAt(at_);
        const Source taken{d.codePoint, place_};
        at_ += d.length;
        if (d.codePoint == '\n') {
            ++place_.line;
            place_.column = 1;
        } else {
            ++place_.column;
        }
        return taken;
    }

    // The characters up to the line end, which is taken too: "\n" or "\r\n" (a lone "\r"
    // is a character of the line).
    void takeLine(Sources& line) {
        line.clear();
        while (!atEnd()) {
            const auto byte = static_cast<unsigned char>(text_[at_]);
            if (byte == '\n') {
                take();
                break;
            }
            if (byte == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
                ++at_;  // the "\r" of a line end has no column of its own
                take();
                break;
            }
            if (byte >= 0x20 && byte < 0x80) {  // the usual case, without the decoder
                line.push_back({byte, place_});
                ++at_;
                ++place_.column;
                continue;
            }
            line.push_back(take());
        }
    }

    // Past the next line end without decoding, after a refusal: the rest of a refused
    // line is not looked at.
    void skipLine() {
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        if (end != std::string_view::npos) {
            ++place_.line;
            place_.column = 1;
        }
    }

    // Whether the line here holds nothing but spaces and tabs; nothing is taken.
    bool lineIsBlank() const {
        for (std::size_t k = at_; k < text_.size(); ++k) {
            const char c = text_[k];
            if (c == '\n' || (c == '\r' && k + 1 < text_.size() && text_[k + 1] == '\n'))
                return true;
            if (c != ' ' && c != '\t') return false;
        }
        return true;
    }

  private:
    utf8::Decoded decodeAt(std::size_t at) const {
        const utf8::Decoded d = utf8::decodeNext(text_.substr(at));
        if (d.status != utf8::Status::Complete) refuse(place_, "invalid UTF-8");
        return d;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    Place place_{1, 1};
};

// ---- from characters to code page 437

enum class Field {
    Reference,  // a tab or line end here is a mistake worth pointing at
    Line,       // a verse line kept as it stands: a tab is a space
    Verse,      // verse text to be wrapped: tabs and line ends are white space
};

struct Fold {
    char32_t letter;
    std::uint8_t nearest;
};

constexpr Fold kFolds[] = {
#include "packtool/fold_table.inc"
};

// The byte of the nearest code page 437 letter of a letter the code page lacks.
std::optional<std::uint8_t> foldedLetter(char32_t code) {
    const auto found = std::lower_bound(std::begin(kFolds), std::end(kFolds), code,
                                        [](const Fold& f, char32_t c) { return f.letter < c; });
    if (found == std::end(kFolds) || found->letter != code) return std::nullopt;
    return found->nearest;
}

// A character alone, as a field of a Unicode pack takes it.
constexpr unicode::FieldLimits kOneCharacter{"character", 2, 4};

// Why a classic pack refuses a character, in the same words whichever command writes it:
// what --fold would write instead, and that a Unicode pack keeps it as it is when it does.
std::string classicRefusal(char32_t code, std::optional<std::uint8_t> folded) {
    std::string text;
    appendUtf8(text, code);
    const bool unicodeHolds =
        unicode::isCombiningMark(code) || !unicode::checkField(text, kOneCharacter);
    std::vector<std::string> hints;
    if (folded)
        hints.push_back("--fold writes it as " +
                        cp437::toUtf8(std::string(1, static_cast<char>(*folded))));
    if (unicodeHolds) hints.push_back("a .PKU pack holds it");
    std::string message = "character " + codePointName(code) + " cannot be stored in a " +
                          (unicodeHolds ? "classic pack" : "pack");
    for (std::size_t k = 0; k < hints.size(); ++k) message += (k == 0 ? " (" : "; ") + hints[k];
    return hints.empty() ? message : message + ")";
}

class Converter {
  public:
    explicit Converter(const ImportOptions& options) : options_(options) {}

    void append(SourceSpan chars, Field field, Glyphs& out) const {
        for (const Source& c : chars) append(c, field, out);
    }

    Glyphs glyphsOf(SourceSpan chars, Field field) const {
        Glyphs glyphs;
        append(chars, field, glyphs);
        return glyphs;
    }

  private:
    void append(const Source& c, Field field, Glyphs& out) const {
        char32_t code = c.code;
        if (code >= 0x20 && code < 0x7F && code != static_cast<char32_t>(kLineSeparator)) {
            out.push_back({code, c.place});
            return;
        }
        if (code == '\t' && field != Field::Reference) code = ' ';
        if ((code == '\n' || code == '\r') && field == Field::Verse) code = ' ';
        if (options_.unicode) {
            appendUnicode(code, c.place, out);
            return;
        }
        // Kept lines take the code page's no-break space back as the byte it came from.
        if (code == kNoBreakSpace && options_.keepLines) {
            out.push_back({static_cast<unsigned char>(kNoBreakSpaceByte), c.place});
            return;
        }
        if (const std::string_view plain = plainForm(code); !plain.empty()) {
            for (char p : plain) out.push_back({static_cast<unsigned char>(p), c.place});
            return;
        }
        std::optional<std::uint8_t> byte = cp437::fromUnicode(code);
        const std::optional<std::uint8_t> folded = byte ? std::nullopt : foldedLetter(code);
        if (folded && options_.fold) byte = folded;
        // Code page 437 holds some symbols only at control codes, which terminals and
        // printers would obey rather than show.
        if (!byte || *byte < 0x20 || *byte == 0x7F) refuse(c.place, classicRefusal(c.code, folded));
        if (*byte == static_cast<std::uint8_t>(kLineSeparator))
            refuse(c.place, "\"\\\" cannot be stored in a pack");
        out.push_back({*byte, c.place});
    }

    // A Unicode pack keeps every character its fields allow as it is; what a field refuses
    // is refused where it stands. A combining mark is looked at with its field, where it
    // has the character before it.
    static void appendUnicode(char32_t code, Place place, Glyphs& out) {
        if (!unicode::isCombiningMark(code)) {
            std::string text;
            appendUtf8(text, code);
            if (const auto refusal = unicode::checkField(text, kOneCharacter))
                refuse(place, refusal->message);
        }
        out.push_back({code, place});
    }

    const ImportOptions& options_;
};

void trimRight(Glyphs& glyphs) {
    while (!glyphs.empty() && glyphs.back().code == ' ') glyphs.pop_back();
}

// Columns a glyph takes: a code page 437 byte one, a code point as a terminal shows it.
int columnsOf(const Glyph& glyph, bool unicode) {
    return unicode ? unicode::codePointWidth(glyph.code) : 1;
}

// The first glyph past `limit` columns, or the end.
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

void appendBytes(std::string& out, const Glyphs& glyphs, std::size_t from, std::size_t to,
                 bool unicode) {
    for (std::size_t k = from; k < std::min(to, glyphs.size()); ++k) {
        if (unicode)
            appendUtf8(out, glyphs[k].code);
        else
            out += static_cast<char>(glyphs[k].code);
    }
}

std::size_t codePointCount(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); at += utf8::decodeNext(utf8.substr(at)).length)
        ++count;
    return count;
}

std::string bytesOf(const Glyphs& glyphs, bool unicode) {
    std::string bytes;
    appendBytes(bytes, glyphs, 0, glyphs.size(), unicode);
    return bytes;
}

// ---- building cards

// Builds one card at a time; any refusal leaves no card behind.
class CardBuilder {
  public:
    explicit CardBuilder(const ImportOptions& options) : options_(options), convert_(options) {}

    const ImportOptions& options() const { return options_; }
    const Converter& convert() const { return convert_; }

    // `where` stands for the card when a refusal has no character to point at.
    void start(Glyphs reference, Place where) {
        trimRight(reference);
        const bool unicode = options_.unicode;
        if (const std::size_t past =
                firstPast(reference, 0, reference.size(), kReferenceWidth, unicode);
            past < reference.size())
            refuse(reference[past].place, unicode ? "reference wider than 15 columns"
                                                  : "reference longer than 15 characters");
        if (reference.empty() && !options_.keepLines) refuse(where, "empty reference");
        card_ = Card{};
        where_ = where;
        card_.reference = bytesOf(reference, unicode);
        if (options_.upper && unicode)
            upperUnicode(reference);
        else if (options_.upper)
            for (char& c : card_.reference) c = upperCase437(c);
    }

    // Lines as they stand, each paired with the place of its start.
    void keptLines(std::vector<std::pair<Glyphs, Place>>& lines) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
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

    // Wraps at word boundaries: as many words as fit on each line, a word too long for
    // any line cut into line-long pieces.
    void wrapped(const Glyphs& verse, Place where) {
        const bool unicode = options_.unicode;
        std::size_t used = 0;                   // lines
        std::array<int, kLineCount> columns{};  // of each line
        auto startLine = [&used, unicode](Place at) {
            if (used == kLineCount)
                refuse(at, unicode ? "verse longer than six lines of 70 columns"
                                   : "verse longer than six lines of 70 characters");
            ++used;
        };
        std::size_t k = 0;
        while (k < verse.size()) {
            if (verse[k].code == ' ') {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < verse.size() && verse[end].code != ' ') ++end;
            const int length = columnsOf(verse, k, end, unicode);
            if (used > 0 && columns[used - 1] + 1 + length <= kVerseWidth) {
                card_.lines[used - 1] += ' ';
                appendBytes(card_.lines[used - 1], verse, k, end, unicode);
                columns[used - 1] += 1 + length;
            } else {
                // A piece ends before the character that does not fit; a mark takes no
                // column and stays with the character before it.
                for (std::size_t piece = k; piece < end;) {
                    const std::size_t next = firstPast(verse, piece, end, kVerseWidth, unicode);
                    startLine(verse[piece].place);
                    appendBytes(card_.lines[used - 1], verse, piece, next, unicode);
                    columns[used - 1] = columnsOf(verse, piece, next, unicode);
                    piece = next;
                }
            }
            k = end;
        }
        if (used == 0 && !options_.keepLines) refuse(where, "empty verse");
    }

    // The card made; the texts of a Unicode card in NFC, and refused as a whole when NFC or
    // its marks leave a field more than it holds.
    Card card() {
        if (options_.unicode) {
            card_.reference = unicode::toNfc(card_.reference);
            for (std::string& line : card_.lines) line = unicode::toNfc(line);
            if (const auto refusal = checkUnicodeField(card_.reference, kUnicodeReferenceLimits))
                refuse(where_, refusal->message);
            for (const std::string& line : card_.lines)
                if (const auto refusal = checkUnicodeField(line, kUnicodeLineLimits))
                    refuse(where_, refusal->message);
        }
        return std::move(card_);
    }

  private:
    // Capitals may not fit where the letters did: "ɐ" takes two bytes and "Ɐ" three, and a
    // Greek iota written under a letter that has no form with it becomes a letter beside
    // it. They are refused as a reference too wide or too long is. NFC comes first, so that
    // the capitals are those of the characters the card holds ("ᾳ" becomes "ᾼ").
    void upperUnicode(const Glyphs& reference) {
        card_.reference = unicode::upperCase(unicode::toNfc(card_.reference));
        const auto refusal = checkUnicodeField(card_.reference, kUnicodeReferenceLimits);
        if (!refusal) return;
        // Capitals are one for one with the characters read, unless NFC joined some.
        const bool sameCharacters = codePointCount(card_.reference) == reference.size();
        refuse(sameCharacters ? reference[refusal->character].place : where_, refusal->message);
    }

    const ImportOptions& options_;
    Converter convert_;
    Card card_;
    Place where_;
};

// Reads a card with `read` and hands it on, or hands on why it was refused; false when
// it was refused.
template <typename Read>
bool oneCard(CardSink& sink, Read&& read) {
    try {
        std::optional<Card> card = read();
        if (card) sink.card(std::move(*card));
        return true;
    } catch (Refusal& refusal) {
        sink.refused(std::move(refusal.error));
        return false;
    }
}

// ---- the header line of a spreadsheet

// "reference" and "verse" in any letter case, each perhaps in quotes and spaces: the
// column names a spreadsheet writes over its rows, not a card.
bool namesColumn(SourceSpan field, std::string_view name) {
    auto begin = field.begin();
    auto end = field.end();
    auto space = [](const Source& c) { return c.code == ' '; };
    while (begin != end && space(*begin)) ++begin;
    while (begin != end && space(*(end - 1))) --end;
    if (end - begin >= 2 && begin->code == '"' && (end - 1)->code == '"') {
        ++begin;
        --end;
    }
    if (static_cast<std::size_t>(end - begin) != name.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char32_t c = begin[static_cast<std::ptrdiff_t>(k)].code;
        if (c > 0x7F || lowerAscii(static_cast<char>(c)) != name[k]) return false;
    }
    return true;
}

bool namesColumns(SourceSpan reference, SourceSpan verse) {
    return namesColumn(reference, "reference") && namesColumn(verse, "verse");
}

Sources sourcesOf(std::string_view ascii) {
    Sources chars;
    for (char c : ascii) chars.push_back({static_cast<unsigned char>(c), {}});
    return chars;
}

// ---- text: cards separated by blank lines, the reference first

void importText(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    Cursor in(utf8);
    CardBuilder builder(options);
    const Converter& convert = builder.convert();
    Sources line;
    std::vector<std::pair<Glyphs, Place>> kept;
    Glyphs verse;
    while (!in.atEnd()) {
        sink.consumed(in.offset());
        if (in.lineIsBlank()) {
            in.skipLine();
            continue;
        }
        if (in.peekByte() == '#') {  // a comment, read only for its UTF-8
            try {
                in.takeLine(line);
            } catch (Refusal& refusal) {
                sink.refused(std::move(refusal.error));
                in.skipLine();
            }
            continue;
        }
        const int first = in.place().line;
        const std::size_t start = in.offset();
        const bool accepted = oneCard(sink, [&]() -> std::optional<Card> {
            in.takeLine(line);
            builder.start(convert.glyphsOf(line, Field::Reference), Place{first, 0});
            kept.clear();
            verse.clear();
            while (!in.atEnd() && !in.lineIsBlank()) {
                const int number = in.place().line;
                in.takeLine(line);
                if (options.keepLines) {
                    kept.emplace_back(convert.glyphsOf(line, Field::Line), Place{number, 1});
                } else {
                    if (!verse.empty()) verse.push_back({' ', {}});
                    convert.append(line, Field::Verse, verse);
                }
            }
            if (options.keepLines)
                builder.keptLines(kept);
            else
                builder.wrapped(verse, Place{first, 0});
            return builder.card();
        });
        if (accepted) continue;
        // The rest of a refused card is not read.
        if (!in.atLineStart() || in.offset() == start) in.skipLine();
        while (!in.atEnd() && !in.lineIsBlank()) in.skipLine();
    }
}

// ---- tsv: reference<TAB>verse, one card a line

void importTsv(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    Cursor in(utf8);
    CardBuilder builder(options);
    const Converter& convert = builder.convert();
    Sources line;
    std::vector<std::size_t> tabs;
    while (!in.atEnd()) {
        sink.consumed(in.offset());
        if (in.lineIsBlank()) {
            in.skipLine();
            continue;
        }
        const int number = in.place().line;
        const std::size_t before = in.offset();
        const bool accepted = oneCard(sink, [&]() -> std::optional<Card> {
            in.takeLine(line);
            const SourceSpan chars(line);
            tabs.clear();
            for (std::size_t k = 0; k < chars.size(); ++k)
                if (chars[k].code == '\t') tabs.push_back(k);
            if (number == 1 && tabs.size() == 1 &&
                namesColumns(chars.first(tabs[0]), chars.subspan(tabs[0] + 1)))
                return std::nullopt;
            if (tabs.empty()) refuse({number, 0}, "expected reference<TAB>verse");
            if (tabs.size() > 1) refuse(chars[tabs[1]].place, "expected reference<TAB>verse");
            const Place where{number, 0};
            builder.start(convert.glyphsOf(chars.first(tabs[0]), Field::Reference), where);
            builder.wrapped(convert.glyphsOf(chars.subspan(tabs[0] + 1), Field::Verse), where);
            return builder.card();
        });
        // A refusal before the line was taken (invalid UTF-8 at its start) moves on too.
        if (!accepted && (in.offset() == before || !in.atLineStart())) in.skipLine();
    }
}

// ---- csv: the same two columns with RFC 4180 quoting

struct CsvRecord {
    int line = 0;
    std::vector<Sources> fields;
    std::vector<Place> commas;
};

class CsvReader {
  public:
    explicit CsvReader(Cursor& in) : in_(in) {}

    // Skips blank lines; false at the end.
    bool atRecord() {
        while (!in_.atEnd() && in_.lineIsBlank()) in_.skipLine();
        return !in_.atEnd();
    }

    // The record here, up to and with its line end.
    void read(CsvRecord& record) {
        record.line = in_.place().line;
        record.fields.clear();
        record.commas.clear();
        for (;;) {
            record.fields.emplace_back();
            field(record.fields.back());
            if (in_.peek() == U',') {
                record.commas.push_back(in_.take().place);
                continue;
            }
            takeLineEnd();
            return;
        }
    }

  private:
    bool atLineEnd() const {
        const auto c = in_.peek();
        return !c || *c == '\n' || (*c == '\r' && in_.peekSecond() == U'\n');
    }
    void takeLineEnd() {
        if (in_.peek() == U'\r') in_.take();
        if (!in_.atEnd()) in_.take();
    }

    // Leaves the cursor on the comma or line end after the field.
    void field(Sources& chars) {
        if (in_.peek() == U'"') {
            const Place opening = in_.take().place;
            for (;;) {
                if (in_.atEnd()) refuse(opening, "quoted field without its closing quote");
                if (in_.peek() == U'"') {
                    if (in_.peekSecond() == U'"') {
                        in_.take();
                        chars.push_back(in_.take());
                        continue;
                    }
                    in_.take();
                    break;
                }
                chars.push_back(in_.take());
            }
            if (!atLineEnd() && in_.peek() != U',')
                refuse(in_.place(), "expected \",\" after a quoted field");
            return;
        }
        while (!atLineEnd() && in_.peek() != U',') {
            // A stray quote means the field was meant to be quoted, or was quoted after
            // a space; taking it literally would hide the mistake.
            if (in_.peek() == U'"') refuse(in_.place(), "quote inside an unquoted field");
            chars.push_back(in_.take());
        }
    }

    Cursor& in_;
};

void importCsv(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    Cursor in(utf8);
    CsvReader reader(in);
    CardBuilder builder(options);
    const Converter& convert = builder.convert();
    CsvRecord record;
    bool first = true;
    while (reader.atRecord()) {
        sink.consumed(in.offset());
        const bool header = first && in.place().line == 1 && in.place().column == 1;
        first = false;
        const std::size_t before = in.offset();
        const bool accepted = oneCard(sink, [&]() -> std::optional<Card> {
            reader.read(record);
            if (header && record.fields.size() == 2 &&
                namesColumns(record.fields[0], record.fields[1]))
                return std::nullopt;
            const Place where{record.line, 0};
            if (record.fields.size() < 2) refuse(where, "expected reference,verse");
            if (record.fields.size() > 2) refuse(record.commas[1], "expected reference,verse");
            builder.start(convert.glyphsOf(record.fields[0], Field::Reference), where);
            builder.wrapped(convert.glyphsOf(record.fields[1], Field::Verse), where);
            return builder.card();
        });
        // A refusal before the line was taken (invalid UTF-8 at its start) moves on too.
        if (!accepted && (in.offset() == before || !in.atLineStart())) in.skipLine();
    }
}

// ---- json: an array of {"reference": ..., "lines": [...]} or {..., "verse": ...}

enum class JsonKind : unsigned char { String, Array, Object, Other };

// Where a token starts in the text.
struct JsonToken {
    std::size_t offset = 0;
    Place place;
};

struct JsonValue {
    JsonKind kind;
    JsonToken token;
    std::string text;  // of a string, as the parser decoded it
};

struct JsonMember {
    std::string key;
    JsonToken keyToken;
    JsonValue value;
    std::vector<JsonValue> elements;  // of a "lines" array
};

struct JsonCard {
    JsonValue value;
    std::vector<JsonMember> members;
};

// The place of every token the parser reports, found by walking the text alongside it:
// the parser itself tells only byte counts, and only for syntax errors. On valid JSON the
// n-th token found here is the n-th event the parser reports, keys included.
class JsonTokens {
  public:
    explicit JsonTokens(std::string_view text) : text_(text) {}

    JsonToken next() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (isSpace(c) || c == ',' || c == ':') {
                step();
                continue;
            }
            const JsonToken token{at_, place_};
            if (c == '"') {
                step();
                while (at_ < text_.size() && text_[at_] != '"') {
                    if (text_[at_] == '\\' && at_ + 1 < text_.size()) step();
                    step();
                }
                if (at_ < text_.size()) step();
            } else if (isStructural(c)) {
                step();
            } else {
                while (at_ < text_.size() && !isSpace(text_[at_]) && !isStructural(text_[at_]))
                    step();
            }
            return token;
        }
        return {at_, place_};
    }

  private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isStructural(char c) {
        return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == '"';
    }
    // Columns count characters: a continuation byte takes none.
    void step() {
        const auto byte = static_cast<unsigned char>(text_[at_++]);
        if (byte == '\n') {
            ++place_.line;
            place_.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++place_.column;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    Place place_{1, 1};
};

// The place of a byte offset into the text (the JSON parser's error positions count
// bytes).
Place placeOfByte(std::string_view utf8, std::size_t offset) {
    Place place{1, 1};
    for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++place.column;
        }
    }
    return place;
}

// Builds each card as soon as its object is closed, so that no more than one card of the
// input is held.
class JsonImport : public nlohmann::json_sax<nlohmann::json> {
  public:
    JsonImport(std::string_view text, std::size_t skipped, const ImportOptions& options,
               CardSink& sink)
        : text_(text), skipped_(skipped), tokens_(text), builder_(options), sink_(sink) {}

    void run() {
        bool ok = false;
        try {
            ok = nlohmann::json::sax_parse(text_.begin(), text_.end(), this);
        } catch (const nlohmann::json::exception&) {
            ok = false;
            errorMessage_ = "json syntax error";
        }
        if (!ok) {
            sink_.refused({placeOfByte(text_, errorByte_).line,
                           placeOfByte(text_, errorByte_).column, errorMessage_});
            return;
        }
        if (top_) sink_.refused({top_->line, top_->column, "expected an array of cards"});
    }

    bool null() override { return value(JsonKind::Other); }
    bool boolean(bool) override { return value(JsonKind::Other); }
    bool number_integer(number_integer_t) override { return value(JsonKind::Other); }
    bool number_unsigned(number_unsigned_t) override { return value(JsonKind::Other); }
    bool number_float(number_float_t, const string_t&) override { return value(JsonKind::Other); }
    bool string(string_t& text) override { return value(JsonKind::String, std::move(text)); }
    bool binary(binary_t&) override { return value(JsonKind::Other); }
    bool start_object(std::size_t) override { return value(JsonKind::Object); }
    bool start_array(std::size_t) override { return value(JsonKind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& text) override {
        const JsonToken token = tokens_.next();
        if (!frames_.empty() && frames_.back() == Frame::Card) {
            key_ = std::move(text);
            keyToken_ = token;
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override {
        errorByte_ = position > 0 ? position - 1 : 0;
        std::string message = error.what();
        // The parser's own place counts bytes; ours replaces it.
        if (const auto colon = message.find(": "); colon != std::string::npos)
            message.erase(0, colon + 2);
        if (const auto dash = message.find(" - "); dash != std::string::npos)
            message.erase(0, dash + 3);
        const std::string echo = "; last read: '" + lastToken + "'";
        if (const auto at = message.find(echo); at != std::string::npos)
            message.erase(at, echo.size());
        errorMessage_ = "json syntax error: " + message;
        return false;
    }

  private:
    enum class Frame : unsigned char { Cards, Card, Lines, Other };

    bool value(JsonKind kind, std::string text = {}) {
        const JsonValue v{kind, tokens_.next(), std::move(text)};
        Frame inside = Frame::Other;
        if (frames_.empty()) {
            if (kind == JsonKind::Array)
                inside = Frame::Cards;
            else
                top_ = v.token.place;
        } else if (frames_.back() == Frame::Cards) {
            sink_.consumed(skipped_ + v.token.offset);
            card_ = JsonCard{v, {}};
            if (kind == JsonKind::Object)
                inside = Frame::Card;
            else
                finishCard();  // refused: a card is an object
        } else if (frames_.back() == Frame::Card) {
            if (kind == JsonKind::Array && key_ == "lines") inside = Frame::Lines;
            card_.members.push_back({key_, keyToken_, v, {}});
        } else if (frames_.back() == Frame::Lines) {
            card_.members.back().elements.push_back(v);
        }
        if (kind == JsonKind::Array || kind == JsonKind::Object) frames_.push_back(inside);
        return true;
    }

    bool close() {
        tokens_.next();
        if (frames_.empty()) return true;
        const Frame closed = frames_.back();
        frames_.pop_back();
        if (closed == Frame::Card) finishCard();
        return true;
    }

    void finishCard() {
        oneCard(sink_, [this]() -> std::optional<Card> { return add(card_); });
    }

    Card add(const JsonCard& card) {
        if (card.value.kind != JsonKind::Object)
            refuse(card.value.token.place, "expected a card object");
        const JsonMember* reference = nullptr;
        const JsonMember* lines = nullptr;
        const JsonMember* verse = nullptr;
        for (const JsonMember& member : card.members) {
            const JsonMember** slot = member.key == "reference" ? &reference
                                      : member.key == "lines"   ? &lines
                                      : member.key == "verse"   ? &verse
                                                                : nullptr;
            if (!slot) refuse(member.keyToken.place, "unknown key " + quotedKey(member.key));
            if (*slot) refuse(member.keyToken.place, "duplicate key \"" + member.key + "\"");
            *slot = &member;
        }
        if (!reference) refuse(card.value.token.place, "card without a reference");
        if (reference->value.kind != JsonKind::String)
            refuse(reference->value.token.place, "reference must be a string");
        if (lines && verse)
            refuse(lines->keyToken.offset > verse->keyToken.offset ? lines->keyToken.place
                                                                   : verse->keyToken.place,
                   "a card has lines or verse, not both");
        if (!lines && !verse) refuse(card.value.token.place, "card without lines or verse");
        if (lines && lines->value.kind != JsonKind::Array)
            refuse(lines->value.token.place, "lines must be an array of strings");
        if (lines)
            for (const JsonValue& element : lines->elements)
                if (element.kind != JsonKind::String)
                    refuse(element.token.place, "lines must be an array of strings");
        if (verse && verse->value.kind != JsonKind::String)
            refuse(verse->value.token.place, "verse must be a string");

        const Converter& convert = builder_.convert();
        const Place where = reference->value.token.place;
        builder_.start(convert.glyphsOf(charsOf(reference->value), Field::Reference), where);
        if (verse) {
            builder_.wrapped(convert.glyphsOf(charsOf(verse->value), Field::Verse),
                             verse->value.token.place);
        } else if (builder_.options().keepLines) {
            std::vector<std::pair<Glyphs, Place>> kept;
            for (const JsonValue& element : lines->elements)
                kept.emplace_back(convert.glyphsOf(charsOf(element), Field::Line),
                                  element.token.place);
            builder_.keptLines(kept);
        } else {
            Glyphs joined;
            for (const JsonValue& element : lines->elements) {
                if (!joined.empty()) joined.push_back({' ', {}});
                convert.append(charsOf(element), Field::Verse, joined);
            }
            builder_.wrapped(joined, lines->value.token.place);
        }
        return builder_.card();
    }

    static std::string quotedKey(const std::string& key) {
        const bool plain = key.size() <= 20 && std::all_of(key.begin(), key.end(), [](char c) {
                               return c >= 0x20 && c < 0x7F;
                           });
        return plain ? "\"" + key + "\"" : "(a card holds reference and lines or verse)";
    }

    // A string's characters, each at the place it was written, escapes included. A string
    // lies on one line: JSON has no line end inside one.
    Sources charsOf(const JsonValue& value) const {
        Sources chars;
        std::size_t i = value.token.offset + 1;
        Place place{value.token.place.line, value.token.place.column + 1};
        auto next = [this, &i, &place]() -> Source {
            const utf8::Decoded d = utf8::decodeNext(text_.substr(i));
            const Source c{d.codePoint, place};
            i += d.length;
            ++place.column;
            return c;
        };
        auto hex = [&] {
            char32_t code = 0;
            for (int k = 0; k < 4 && i < text_.size(); ++k) {
                const char32_t c = next().code;
                const char32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                code = code * 16 + (digit & 0xF);
            }
            return code;
        };
        while (i < text_.size() && text_[i] != '"') {
            const Source c = next();
            if (c.code != '\\' || i >= text_.size()) {
                chars.push_back(c);
                continue;
            }
            const char32_t escape = next().code;
            char32_t code = escape;
            if (escape == 'b') code = '\b';
            if (escape == 'f') code = '\f';
            if (escape == 'n') code = '\n';
            if (escape == 'r') code = '\r';
            if (escape == 't') code = '\t';
            if (escape == 'u') {
                code = hex();
                if (code >= 0xD800 && code < 0xDC00 && i + 1 < text_.size() && text_[i] == '\\' &&
                    text_[i + 1] == 'u') {
                    next();
                    next();
                    code = 0x10000 + ((code - 0xD800) << 10) + (hex() - 0xDC00);
                }
            }
            chars.push_back({code, c.place});
        }
        // Should the places ever go astray, the parser's text stands, placed at its string.
        Sources parsed;
        for (std::size_t k = 0; k < value.text.size();) {
            const utf8::Decoded d = utf8::decodeNext(std::string_view(value.text).substr(k));
            parsed.push_back({d.codePoint, value.token.place});
            k += d.length;
        }
        const bool same =
            std::equal(chars.begin(), chars.end(), parsed.begin(), parsed.end(),
                       [](const Source& a, const Source& b) { return a.code == b.code; });
        return same ? chars : parsed;
    }

    std::string_view text_;
    std::size_t skipped_;  // bytes before the text: its byte order mark
    JsonTokens tokens_;
    CardBuilder builder_;
    CardSink& sink_;
    std::vector<Frame> frames_;
    std::string key_;
    JsonToken keyToken_;
    JsonCard card_;
    std::optional<Place> top_;  // of a top-level value that is no array
    std::size_t errorByte_ = 0;
    std::string errorMessage_;
};

// The place of the first byte that is no UTF-8, if any.
std::optional<Place> firstInvalidUtf8(std::string_view text) {
    Place place{1, 1};
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
        } else {
            const utf8::Decoded d = utf8::decodeNext(text.substr(i));
            if (d.status != utf8::Status::Complete) return place;
            i += d.length;
        }
        if (byte == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return std::nullopt;
}

void importJson(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    // The parser reads the text after the byte order mark; columns start after it too.
    const std::size_t skipped = utf8.substr(0, 3) == kByteOrderMark ? kByteOrderMark.size() : 0;
    const std::string_view body = utf8.substr(skipped);
    if (const auto invalid = firstInvalidUtf8(body)) {
        sink.refused({invalid->line, invalid->column, "invalid UTF-8"});
        return;
    }
    JsonImport(body, skipped, options, sink).run();
}

// ---- writing

// A field's text as UTF-8 without its padding: a Unicode card's is UTF-8 already.
std::string trimmedUtf8(std::string_view bytes, bool unicode) {
    std::string text = unicode ? std::string(bytes) : cp437::toUtf8(bytes);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The verse on one line, as tsv and csv hold it.
std::string oneLineVerse(const Card& card, bool unicode) {
    std::string verse;
    for (const std::string& line : card.lines) {
        std::string text = trimmedUtf8(line, unicode);
        text.erase(0, text.find_first_not_of(' '));
        if (!text.empty()) verse.append(verse.empty() ? "" : " ").append(text);
    }
    return verse;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

bool isLetterOrDigit(std::uint8_t byte) {
    const char32_t c = cp437::toUnicode(byte);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == 0xB5) return true;  // micro sign, the code page's mu
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
    return c >= 0x370 && c <= 0x3FF;
}

// "(Jesus)" -> "(J)", "world." -> "w.", "don't" -> "d": the word's first letter inside
// the punctuation around it; a word without letters stays whole.
void appendCribWord(std::string& crib, std::string_view word) {
    const auto first = std::find_if(word.begin(), word.end(), isLetterOrDigit);
    if (first == word.end()) {
        crib += word;
        return;
    }
    const auto last = std::find_if(word.rbegin(), word.rend(), isLetterOrDigit).base();
    crib.append(word.begin(), first + 1);
    crib.append(last, word.end());
}

// Words are cut at spaces, and at dashes of two hyphens or more, which stand between
// words ("sin--and" -> "s--a"); one hyphen joins the parts of a word.
std::string cribLine(std::string_view line) {
    std::string crib;
    std::size_t k = 0;
    while (k < line.size()) {
        if (line[k] == ' ') {
            ++k;
            continue;
        }
        std::size_t end = line.find(' ', k);
        if (end == std::string_view::npos) end = line.size();
        if (!crib.empty()) crib += ' ';
        std::string_view word = line.substr(k, end - k);
        for (;;) {
            std::size_t dash = word.find("--");
            if (dash == std::string_view::npos) {
                appendCribWord(crib, word);
                break;
            }
            std::size_t after = dash;
            while (after < word.size() && word[after] == '-') ++after;
            appendCribWord(crib, word.substr(0, dash));
            crib.append(word.substr(dash, after - dash));
            word.remove_prefix(after);
        }
        k = end;
    }
    return crib;
}

// A dash as long as the two hyphens a classic card writes for it: the em dash and longer.
bool isLongDash(char32_t code) {
    return code == 0x2014 || code == 0x2015 || code == 0x2E3A || code == 0x2E3B;
}

// The crib of a line of a Unicode card, with the words of typed recall: a letter of a script
// written without spaces (Han, kana) is a word of its own, and so stays as it is. Other words
// are parted as in a classic card, at spaces and at dashes of two hyphens or more (or an em
// dash, which a classic card holds as two hyphens), and keep their first letter or digit,
// with its marks, inside the punctuation around it.
std::string unicodeCribLine(std::string_view line) {
    struct Unit {
        std::string_view text;
        char32_t code;
    };
    std::vector<Unit> units;
    for (const unicode::DisplayUnit& unit : unicode::displayUnits(line)) {
        const std::string_view text = line.substr(unit.offset, unit.length);
        units.push_back({text, utf8::decodeNext(text).codePoint});
    }
    std::string crib;
    // Units [from, to) of a word.
    auto addWord = [&](std::size_t from, std::size_t to) {
        std::size_t first = from;
        while (first < to && !unicode::isWordCharacter(units[first].code)) ++first;
        std::size_t last = to;
        while (last > first && !unicode::isWordCharacter(units[last - 1].code)) --last;
        for (std::size_t k = from; k < to; ++k)
            if (first == to || k <= first || k >= last) crib += units[k].text;
    };
    auto isDashUnit = [&units](std::size_t k) {
        return k < units.size() && (units[k].text == "-" || isLongDash(units[k].code));
    };
    std::size_t start = 0;
    std::size_t k = 0;
    while (k < units.size()) {
        const char32_t code = units[k].code;
        if (unicode::isSpace(code)) {
            addWord(start, k);
            if (!crib.empty() && crib.back() != ' ') crib += ' ';
            start = ++k;
            continue;
        }
        if (unicode::isWordOfItsOwn(code)) {
            addWord(start, k);
            crib += units[k].text;
            start = ++k;
            continue;
        }
        std::size_t end = k;
        bool longDash = false;
        while (isDashUnit(end)) longDash = longDash || isLongDash(units[end++].code);
        if (end - k >= 2 || longDash) {
            addWord(start, k);
            for (; k < end; ++k) crib += units[k].text;
            start = k;
            continue;
        }
        k = std::max(end, k + 1);
    }
    addWord(start, units.size());
    return crib;
}

void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Whether a first card would read back as the header of the spreadsheet's columns.
bool readsAsHeader(const std::string& reference, const std::string& verse) {
    return namesColumns(sourcesOf(reference), sourcesOf(verse));
}

}  // namespace

void importCards(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    if (options.format == Format::Crib) {
        sink.refused({0, 0, "a crib cannot be imported"});
        return;
    }
    if (options.keepLines && options.format != Format::Text && options.format != Format::Json) {
        sink.refused({0, 0, "lines are kept as they stand in text and json only"});
        return;
    }
    switch (options.format) {
        case Format::Text:
            importText(utf8, options, sink);
            break;
        case Format::Tsv:
            importTsv(utf8, options, sink);
            break;
        case Format::Csv:
            importCsv(utf8, options, sink);
            break;
        case Format::Json:
            importJson(utf8, options, sink);
            break;
        case Format::Crib:
            break;
    }
}

ImportResult importCards(std::string_view utf8, const ImportOptions& options) {
    struct Collected : CardSink {
        ImportResult result;
        void card(Card&& card) override { result.cards.push_back(std::move(card)); }
        void refused(InputError&& error) override { result.errors.push_back(std::move(error)); }
    } collected;
    importCards(utf8, options, collected);
    return std::move(collected.result);
}

void CardWriter::add(const Card& card, std::string& out) {
    const bool first = first_;
    first_ = false;
    switch (format_) {
        case Format::Text:
        case Format::Crib: {
            if (!first) out += '\n';
            out.append(trimmedUtf8(card.reference, unicode_)).append("\n");
            if (format_ == Format::Crib) {
                for (const std::string& line : card.lines)
                    if (const std::string crib = trimmedUtf8(
                            unicode_ ? unicodeCribLine(line) : cribLine(line), unicode_);
                        !crib.empty())
                        out.append(crib).append("\n");
                return;
            }
            std::size_t used = card.lines.size();
            while (used > 0 && trimmedUtf8(card.lines[used - 1], unicode_).empty()) --used;
            for (std::size_t k = 0; k < used; ++k)
                out.append(trimmedUtf8(card.lines[k], unicode_)).append("\n");
            return;
        }
        case Format::Tsv: {
            const std::string reference = trimmedUtf8(card.reference, unicode_);
            const std::string verse = oneLineVerse(card, unicode_);
            // A first card that reads as the header line would be skipped on import.
            if (first && readsAsHeader(reference, verse)) out += "reference\tverse\n";
            out.append(reference).append("\t").append(verse).append("\n");
            return;
        }
        case Format::Csv: {
            const std::string reference = trimmedUtf8(card.reference, unicode_);
            const std::string verse = oneLineVerse(card, unicode_);
            if (first && readsAsHeader(reference, verse)) out += "reference,verse\r\n";
            out.append(csvField(reference)).append(",").append(csvField(verse)).append("\r\n");
            return;
        }
        case Format::Json: {
            out += first ? "[\n  {\n    \"reference\": " : ",\n  {\n    \"reference\": ";
            appendJsonString(out, trimmedUtf8(card.reference, unicode_));
            out += ",\n    \"lines\": [";
            for (std::size_t k = 0; k < card.lines.size(); ++k) {
                out += k == 0 ? "\n      " : ",\n      ";
                appendJsonString(out, trimmedUtf8(card.lines[k], unicode_));
            }
            out += "\n    ]\n  }";
            return;
        }
    }
}

void CardWriter::finish(std::string& out) {
    if (format_ == Format::Json) out += first_ ? "[]\n" : "\n]\n";
}

Card toUnicodeCard(const Card& classic) {
    Card card{cp437::toUtf8(classic.reference), {}};
    for (std::size_t k = 0; k < card.lines.size(); ++k)
        card.lines[k] = cp437::toUtf8(classic.lines[k]);
    return card;
}

ClassicCard toClassicCard(const Card& unicode, bool fold) {
    // As an import of kept lines: the same code page conversion, folding and refusals.
    ImportOptions options;
    options.keepLines = true;
    options.fold = fold;
    CardBuilder builder(options);
    auto sourcesOfField = [](std::string_view text, int field) {
        Sources chars;
        int column = 1;
        for (std::size_t k = 0; k < text.size(); ++column) {
            const utf8::Decoded d = utf8::decodeNext(text.substr(k));
            if (d.status != utf8::Status::Complete) refuse({field, column}, "invalid UTF-8");
            chars.push_back({d.codePoint, {field, column}});
            k += d.length;
        }
        return chars;
    };
    try {
        builder.start(
            builder.convert().glyphsOf(sourcesOfField(unicode.reference, 0), Field::Reference),
            Place{0, 1});
        std::vector<std::pair<Glyphs, Place>> kept;
        for (std::size_t k = 0; k < unicode.lines.size(); ++k) {
            const int field = static_cast<int>(k) + 1;
            kept.emplace_back(
                builder.convert().glyphsOf(sourcesOfField(unicode.lines[k], field), Field::Line),
                Place{field, 1});
        }
        builder.keptLines(kept);
        return {builder.card(), {}};
    } catch (Refusal& refusal) {
        return {std::nullopt, std::move(refusal.error)};
    }
}

std::string exportCards(const std::vector<Card>& cards, Format format, bool unicode) {
    std::string out;
    CardWriter writer(format, unicode);
    for (const Card& card : cards) writer.add(card, out);
    writer.finish(out);
    return out;
}

Format formatForName(std::string_view fileName) {
    auto endsWith = [fileName](std::string_view suffix) {
        if (fileName.size() < suffix.size()) return false;
        const std::string_view tail = fileName.substr(fileName.size() - suffix.size());
        return std::equal(tail.begin(), tail.end(), suffix.begin(),
                          [](char a, char b) { return lowerAscii(a) == b; });
    };
    if (endsWith(".tsv")) return Format::Tsv;
    if (endsWith(".csv")) return Format::Csv;
    if (endsWith(".json")) return Format::Json;
    return Format::Text;
}

char upperCase437(char byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
    // Letters whose capital the code page holds too: ç ü é ä å æ ö ñ, and Greek σ φ.
    switch (static_cast<unsigned char>(byte)) {
        case 0x87:
            return '\x80';
        case 0x81:
            return '\x9A';
        case 0x82:
            return '\x90';
        case 0x84:
            return '\x8E';
        case 0x86:
            return '\x8F';
        case 0x91:
            return '\x92';
        case 0x94:
            return '\x99';
        case 0xA4:
            return '\xA5';
        case 0xE5:
            return '\xE4';
        case 0xED:
            return '\xE8';
        default:
            return byte;
    }
}

}  // namespace vk::packtool
