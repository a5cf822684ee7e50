#include "packtool/formats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace vk::packtool {
namespace {

constexpr std::size_t kReferenceLimit = static_cast<std::size_t>(kReferenceWidth);
constexpr std::size_t kLineLimit = static_cast<std::size_t>(kVerseWidth);
constexpr std::size_t kLineCount = 6;
constexpr char32_t kByteOrderMark = 0xFEFF;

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

// A code page 437 byte on its way into a record, with the place it came from.
struct Glyph {
    char code;
    Place place;
};

using Sources = std::vector<Source>;
using SourceSpan = std::span<const Source>;
using Glyphs = std::vector<Glyph>;

// Unwinds an import to importCards, which turns it into the result's error: every
// refusal ends the whole import, so there is nothing to resume.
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

// ---- reading the input

// Strict UTF-8 into characters with their places; columns count characters.
Sources decode(std::string_view bytes, bool skipByteOrderMark) {
    Sources text;
    text.reserve(bytes.size());
    Place place{1, 1};
    std::size_t i = 0;
    while (i < bytes.size()) {
        const utf8::Decoded next = utf8::decodeNext(bytes.substr(i));
        if (next.status != utf8::Status::Complete) refuse(place, "invalid UTF-8");
        const char32_t code = next.codePoint;
        const bool first = i == 0;
        i += next.length;
        // A byte order mark is no character of the text: columns start after it.
        if (first && skipByteOrderMark && code == kByteOrderMark) continue;
        text.push_back({code, place});
        if (code == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return text;
}

Place endOf(const Sources& text) {
    if (text.empty()) return {1, 1};
    const Source& last = text.back();
    if (last.code == '\n') return {last.place.line + 1, 1};
    return {last.place.line, last.place.column + 1};
}

// The place of a byte offset into the text `decode` read (used for the JSON parser's
// error positions, which count bytes).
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

struct Line {
    SourceSpan chars;  // without its line end
    int number;
};

// "\n" and "\r\n" end lines; a lone "\r" stays in its line as a character.
std::vector<Line> splitLines(const Sources& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    int number = 1;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i].code != '\n') continue;
        if (i == text.size() && start == i) break;  // no line after the last line end
        std::size_t end = i;
        if (i < text.size() && end > start && text[end - 1].code == '\r') --end;
        lines.push_back({SourceSpan(text).subspan(start, end - start), number++});
        start = i + 1;
    }
    return lines;
}

bool isBlank(SourceSpan chars) {
    return std::all_of(chars.begin(), chars.end(),
                       [](const Source& c) { return c.code == ' ' || c.code == '\t'; });
}

bool spells(SourceSpan chars, std::string_view word) {
    if (chars.size() != word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (chars[k].code != static_cast<unsigned char>(word[k])) return false;
    return true;
}

// ---- from characters to code page 437

enum class Field {
    Reference,  // a tab or line end here is a mistake worth pointing at
    Line,       // a verse line kept as it stands: a tab is a space
    Verse,      // verse text to be wrapped: tabs and line ends are white space
};

// Typographic punctuation editors put in for plain quotes, dashes and spaces, which
// code page 437 lacks or holds only in forms nobody would type.
std::string_view plainForm(char32_t code) {
    switch (code) {
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
            return "'";
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
            return "\"";
        case 0x2013:
            return "-";
        case 0x2014:
            return "--";
        case 0x2026:
            return "...";
        case 0x00A0:
        case 0x2009:
        case 0x202F:
            return " ";
        default:
            return {};
    }
}

void appendGlyphs(SourceSpan chars, Field field, Glyphs& out) {
    for (const Source& c : chars) {
        char32_t code = c.code;
        if (code == '\t' && field != Field::Reference) code = ' ';
        if ((code == '\n' || code == '\r') && field == Field::Verse) code = ' ';
        if (const std::string_view plain = plainForm(code); !plain.empty()) {
            for (char p : plain) out.push_back({p, c.place});
            continue;
        }
        const std::optional<std::uint8_t> byte = cp437::fromUnicode(code);
        // Code page 437 holds some symbols only at control codes, which terminals and
        // printers would obey rather than show.
        if (!byte || *byte < 0x20 || *byte == 0x7F)
            refuse(c.place, "character " + codePointName(c.code) + " cannot be stored in a pack");
        if (*byte == static_cast<std::uint8_t>(kLineSeparator))
            refuse(c.place, "\"\\\" cannot be stored in a pack");
        out.push_back({static_cast<char>(*byte), c.place});
    }
}

Glyphs glyphsOf(SourceSpan chars, Field field) {
    Glyphs glyphs;
    appendGlyphs(chars, field, glyphs);
    return glyphs;
}

void trimRight(Glyphs& glyphs) {
    while (!glyphs.empty() && glyphs.back().code == ' ') glyphs.pop_back();
}

std::string bytesOf(const Glyphs& glyphs, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    std::string bytes;
    for (std::size_t k = from; k < std::min(to, glyphs.size()); ++k) bytes += glyphs[k].code;
    return bytes;
}

// ---- building cards

struct CardBuilder {
    const ImportOptions& options;
    std::vector<Card> cards;

    // `where` stands for the card when a refusal has no character to point at.
    void start(Glyphs reference, Place where) {
        trimRight(reference);
        if (reference.size() > kReferenceLimit)
            refuse(reference[kReferenceLimit].place, "reference longer than 15 characters");
        if (reference.empty() && !options.keepLines) refuse(where, "empty reference");
        Card card;
        card.reference = bytesOf(reference);
        if (options.upper)
            for (char& c : card.reference)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        cards.push_back(std::move(card));
    }

    // Lines as they stand, each paired with the place of its start.
    void keptLines(std::vector<std::pair<Glyphs, Place>> lines) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k == kLineCount) refuse(lines[k].second, "verse longer than six lines");
            Glyphs& line = lines[k].first;
            trimRight(line);
            if (line.size() > kLineLimit)
                refuse(line[kLineLimit].place, "verse line longer than 70 characters");
            cards.back().lines[k] = bytesOf(line);
        }
    }

    // Wraps at word boundaries: as many words as fit on each line, a word too long for
    // any line cut into line-long pieces.
    void wrapped(const Glyphs& verse, Place where) {
        std::vector<std::string> lines;
        auto startLine = [&lines](Place at) {
            if (lines.size() == kLineCount)
                refuse(at, "verse longer than six lines of 70 characters");
            lines.emplace_back();
        };
        std::size_t k = 0;
        while (k < verse.size()) {
            if (verse[k].code == ' ') {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < verse.size() && verse[end].code != ' ') ++end;
            const std::size_t length = end - k;
            if (!lines.empty() && lines.back().size() + 1 + length <= kLineLimit) {
                lines.back() += ' ' + bytesOf(verse, k, end);
            } else {
                for (std::size_t piece = k; piece < end; piece += kLineLimit) {
                    startLine(verse[piece].place);
                    lines.back() = bytesOf(verse, piece, std::min(end, piece + kLineLimit));
                }
            }
            k = end;
        }
        if (lines.empty() && !options.keepLines) refuse(where, "empty verse");
        std::copy(lines.begin(), lines.end(), cards.back().lines.begin());
    }
};

// ---- text: cards separated by blank lines, the reference first

std::vector<Card> importText(const Sources& text, const ImportOptions& options) {
    const std::vector<Line> lines = splitLines(text);
    CardBuilder builder{options, {}};
    std::size_t i = 0;
    while (i < lines.size()) {
        const Line& first = lines[i++];
        if (isBlank(first.chars) || first.chars.front().code == '#') continue;
        const Place where{first.number, 0};
        builder.start(glyphsOf(first.chars, Field::Reference), where);
        std::vector<std::pair<Glyphs, Place>> kept;
        Glyphs verse;
        for (; i < lines.size() && !isBlank(lines[i].chars); ++i) {
            if (options.keepLines) {
                kept.emplace_back(glyphsOf(lines[i].chars, Field::Line), Place{lines[i].number, 1});
            } else {
                if (!verse.empty()) verse.push_back({' ', {}});
                appendGlyphs(lines[i].chars, Field::Verse, verse);
            }
        }
        if (options.keepLines)
            builder.keptLines(std::move(kept));
        else
            builder.wrapped(verse, where);
    }
    return std::move(builder.cards);
}

// ---- tsv: reference<TAB>verse, one card a line

std::vector<Card> importTsv(const Sources& text, const ImportOptions& options) {
    CardBuilder builder{options, {}};
    for (const Line& line : splitLines(text)) {
        if (isBlank(line.chars)) continue;
        if (line.number == 1 && spells(line.chars, "reference\tverse")) continue;
        std::vector<std::size_t> tabs;
        for (std::size_t k = 0; k < line.chars.size(); ++k)
            if (line.chars[k].code == '\t') tabs.push_back(k);
        if (tabs.empty()) refuse({line.number, 0}, "expected reference<TAB>verse");
        if (tabs.size() > 1) refuse(line.chars[tabs[1]].place, "expected reference<TAB>verse");
        const Place where{line.number, 0};
        builder.start(glyphsOf(line.chars.first(tabs[0]), Field::Reference), where);
        builder.wrapped(glyphsOf(line.chars.subspan(tabs[0] + 1), Field::Verse), where);
    }
    return std::move(builder.cards);
}

// ---- csv: the same two columns with RFC 4180 quoting

struct CsvRecord {
    int line;
    std::vector<Sources> fields;
    std::vector<Place> commas;
};

class CsvReader {
  public:
    explicit CsvReader(const Sources& text) : text_(text) {}

    // The next record, skipping blank lines and the header; nothing at the end.
    std::optional<CsvRecord> next() {
        for (;;) {
            if (i_ >= text_.size()) return std::nullopt;
            const std::size_t lineEnd = endOfLine(i_);
            const SourceSpan line = SourceSpan(text_).subspan(i_, lineEnd - i_);
            const bool header = i_ == 0 && spells(line, "reference,verse");
            if (!header && !isBlank(line)) break;
            i_ = afterLineEnd(lineEnd);
        }
        CsvRecord record{text_[i_].place.line, {}, {}};
        for (;;) {
            record.fields.push_back(field());
            if (i_ < text_.size() && text_[i_].code == ',') {
                record.commas.push_back(text_[i_].place);
                ++i_;
                continue;
            }
            i_ = afterLineEnd(i_);
            return record;
        }
    }

  private:
    bool atLineEnd(std::size_t k) const {
        return k >= text_.size() || text_[k].code == '\n' ||
               (text_[k].code == '\r' && k + 1 < text_.size() && text_[k + 1].code == '\n');
    }
    std::size_t endOfLine(std::size_t k) const {
        while (!atLineEnd(k)) ++k;
        return k;
    }
    std::size_t afterLineEnd(std::size_t k) const {
        if (k < text_.size() && text_[k].code == '\r') ++k;
        return k < text_.size() ? k + 1 : k;
    }

    // Leaves i_ on the comma or line end after the field.
    Sources field() {
        Sources chars;
        if (i_ < text_.size() && text_[i_].code == '"') {
            const Place opening = text_[i_++].place;
            for (;; ++i_) {
                if (i_ >= text_.size()) refuse(opening, "quoted field without its closing quote");
                if (text_[i_].code == '"') {
                    if (i_ + 1 < text_.size() && text_[i_ + 1].code == '"') {
                        chars.push_back(text_[++i_]);
                        continue;
                    }
                    ++i_;
                    break;
                }
                chars.push_back(text_[i_]);
            }
            if (!atLineEnd(i_) && text_[i_].code != ',')
                refuse(text_[i_].place, "expected \",\" after a quoted field");
            return chars;
        }
        for (; !atLineEnd(i_) && text_[i_].code != ','; ++i_) {
            // A stray quote means the field was meant to be quoted, or was quoted after
            // a space; taking it literally would hide the mistake.
            if (text_[i_].code == '"') refuse(text_[i_].place, "quote inside an unquoted field");
            chars.push_back(text_[i_]);
        }
        return chars;
    }

    const Sources& text_;
    std::size_t i_ = 0;
};

std::vector<Card> importCsv(const Sources& text, const ImportOptions& options) {
    CardBuilder builder{options, {}};
    CsvReader reader(text);
    while (std::optional<CsvRecord> record = reader.next()) {
        const Place where{record->line, 0};
        if (record->fields.size() < 2) refuse(where, "expected reference,verse");
        if (record->fields.size() > 2) refuse(record->commas[1], "expected reference,verse");
        builder.start(glyphsOf(record->fields[0], Field::Reference), where);
        builder.wrapped(glyphsOf(record->fields[1], Field::Verse), where);
    }
    return std::move(builder.cards);
}

// ---- json: an array of {"reference": ..., "lines": [...]} or {..., "verse": ...}

enum class JsonKind : unsigned char { String, Array, Object, Other };

struct JsonValue {
    JsonKind kind;
    std::size_t token;  // index of its first character in the text
    std::string text;   // of a string, as the parser decoded it
};

struct JsonMember {
    std::string key;
    std::size_t keyToken;
    JsonValue value;
    std::vector<JsonValue> elements;  // of a "lines" array
};

struct JsonCard {
    JsonValue value;
    std::vector<JsonMember> members;
};

// Where each token the parser will report starts: the parser itself tells only byte
// counts, and only for syntax errors. On valid JSON the n-th token found here is the
// n-th event the parser reports, keys included.
std::vector<std::size_t> jsonTokens(const Sources& text) {
    auto isSpace = [](char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto isStructural = [](char32_t c) {
        return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == '"';
    };
    std::vector<std::size_t> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = text[i].code;
        if (isSpace(c) || c == ',' || c == ':') {
            ++i;
        } else if (c == '"') {
            tokens.push_back(i++);
            while (i < text.size() && text[i].code != '"') i += text[i].code == '\\' ? 2 : 1;
            ++i;
        } else if (isStructural(c)) {
            tokens.push_back(i++);
        } else {
            tokens.push_back(i);
            while (i < text.size() && !isSpace(text[i].code) && !isStructural(text[i].code)) ++i;
        }
    }
    return tokens;
}

class JsonCards : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit JsonCards(std::vector<std::size_t> tokens, std::size_t end)
        : tokens_(std::move(tokens)), end_(end) {}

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
        const std::size_t token = nextToken();
        if (!frames_.empty() && frames_.back() == Frame::Card) {
            key_ = std::move(text);
            keyToken_ = token;
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override {
        errorByte = position > 0 ? position - 1 : 0;
        std::string message = error.what();
        // The parser's own place counts bytes; ours replaces it.
        if (const auto colon = message.find(": "); colon != std::string::npos)
            message.erase(0, colon + 2);
        if (const auto dash = message.find(" - "); dash != std::string::npos)
            message.erase(0, dash + 3);
        const std::string echo = "; last read: '" + lastToken + "'";
        if (const auto at = message.find(echo); at != std::string::npos)
            message.erase(at, echo.size());
        errorMessage = "json syntax error: " + message;
        return false;
    }

    std::optional<std::size_t> topToken;  // of a top-level value that is no array
    std::vector<JsonCard> cards;
    std::size_t errorByte = 0;
    std::string errorMessage;

  private:
    enum class Frame : unsigned char { Cards, Card, Lines, Other };

    std::size_t nextToken() { return next_ < tokens_.size() ? tokens_[next_++] : end_; }

    bool value(JsonKind kind, std::string text = {}) {
        const JsonValue v{kind, nextToken(), std::move(text)};
        Frame inside = Frame::Other;
        if (frames_.empty()) {
            if (kind == JsonKind::Array)
                inside = Frame::Cards;
            else
                topToken = v.token;
        } else if (frames_.back() == Frame::Cards) {
            if (kind == JsonKind::Object) inside = Frame::Card;
            cards.push_back({v, {}});
        } else if (frames_.back() == Frame::Card) {
            if (kind == JsonKind::Array && key_ == "lines") inside = Frame::Lines;
            cards.back().members.push_back({key_, keyToken_, v, {}});
        } else if (frames_.back() == Frame::Lines) {
            cards.back().members.back().elements.push_back(v);
        }
        if (kind == JsonKind::Array || kind == JsonKind::Object) frames_.push_back(inside);
        return true;
    }

    bool close() {
        nextToken();
        if (!frames_.empty()) frames_.pop_back();
        return true;
    }

    std::vector<std::size_t> tokens_;
    std::size_t end_;
    std::size_t next_ = 0;
    std::vector<Frame> frames_;
    std::string key_;
    std::size_t keyToken_ = 0;
};

class JsonImport {
  public:
    JsonImport(const Sources& text, const ImportOptions& options)
        : text_(text), builder_{options, {}} {}

    std::vector<Card> run(std::string_view utf8) {
        JsonCards parsed(jsonTokens(text_), text_.size());
        bool ok = false;
        try {
            ok = nlohmann::json::sax_parse(utf8.begin(), utf8.end(), &parsed);
        } catch (const nlohmann::json::exception&) {
            ok = false;
            parsed.errorMessage = "json syntax error";
        }
        if (!ok) refuse(placeOfByte(utf8, parsed.errorByte), parsed.errorMessage);
        if (parsed.topToken) refuse(placeOf(*parsed.topToken), "expected an array of cards");
        for (const JsonCard& card : parsed.cards) add(card);
        return std::move(builder_.cards);
    }

  private:
    Place placeOf(std::size_t token) const {
        return token < text_.size() ? text_[token].place : endOf(text_);
    }

    void add(const JsonCard& card) {
        if (card.value.kind != JsonKind::Object)
            refuse(placeOf(card.value.token), "expected a card object");
        const JsonMember* reference = nullptr;
        const JsonMember* lines = nullptr;
        const JsonMember* verse = nullptr;
        for (const JsonMember& member : card.members) {
            const JsonMember** slot = member.key == "reference" ? &reference
                                      : member.key == "lines"   ? &lines
                                      : member.key == "verse"   ? &verse
                                                                : nullptr;
            if (!slot) refuse(placeOf(member.keyToken), "unknown key " + quotedKey(member.key));
            if (*slot) refuse(placeOf(member.keyToken), "duplicate key \"" + member.key + "\"");
            *slot = &member;
        }
        if (!reference) refuse(placeOf(card.value.token), "card without a reference");
        if (reference->value.kind != JsonKind::String)
            refuse(placeOf(reference->value.token), "reference must be a string");
        if (lines && verse)
            refuse(placeOf(std::max(lines->keyToken, verse->keyToken)),
                   "a card has lines or verse, not both");
        if (!lines && !verse) refuse(placeOf(card.value.token), "card without lines or verse");
        if (lines && lines->value.kind != JsonKind::Array)
            refuse(placeOf(lines->value.token), "lines must be an array of strings");
        if (lines)
            for (const JsonValue& element : lines->elements)
                if (element.kind != JsonKind::String)
                    refuse(placeOf(element.token), "lines must be an array of strings");
        if (verse && verse->value.kind != JsonKind::String)
            refuse(placeOf(verse->value.token), "verse must be a string");

        const Place where = placeOf(reference->value.token);
        builder_.start(glyphsOf(charsOf(reference->value), Field::Reference), where);
        if (verse) {
            builder_.wrapped(glyphsOf(charsOf(verse->value), Field::Verse),
                             placeOf(verse->value.token));
        } else if (builder_.options.keepLines) {
            std::vector<std::pair<Glyphs, Place>> kept;
            for (const JsonValue& element : lines->elements)
                kept.emplace_back(glyphsOf(charsOf(element), Field::Line), placeOf(element.token));
            builder_.keptLines(std::move(kept));
        } else {
            Glyphs joined;
            for (const JsonValue& element : lines->elements) {
                if (!joined.empty()) joined.push_back({' ', {}});
                appendGlyphs(charsOf(element), Field::Verse, joined);
            }
            builder_.wrapped(joined, placeOf(lines->value.token));
        }
    }

    static std::string quotedKey(const std::string& key) {
        const bool plain = key.size() <= 20 && std::all_of(key.begin(), key.end(), [](char c) {
                               return c >= 0x20 && c < 0x7F;
                           });
        return plain ? "\"" + key + "\"" : "(a card holds reference and lines or verse)";
    }

    // A string's characters, each at the place it was written, escapes included.
    Sources charsOf(const JsonValue& value) const {
        Sources chars;
        std::size_t i = value.token + 1;
        auto hex = [this, &i](std::size_t from) {
            char32_t code = 0;
            for (std::size_t k = from; k < from + 4 && k < text_.size(); ++k) {
                const char32_t c = text_[k].code;
                const char32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                code = code * 16 + (digit & 0xF);
            }
            i = from + 4;
            return code;
        };
        while (i < text_.size() && text_[i].code != '"') {
            const Source& c = text_[i];
            if (c.code != '\\' || i + 1 >= text_.size()) {
                chars.push_back(c);
                ++i;
                continue;
            }
            const char32_t escape = text_[i + 1].code;
            i += 2;
            char32_t code = escape;
            if (escape == 'b') code = '\b';
            if (escape == 'f') code = '\f';
            if (escape == 'n') code = '\n';
            if (escape == 'r') code = '\r';
            if (escape == 't') code = '\t';
            if (escape == 'u') {
                code = hex(i);
                if (code >= 0xD800 && code < 0xDC00 && i + 1 < text_.size() &&
                    text_[i].code == '\\' && text_[i + 1].code == 'u')
                    code = 0x10000 + ((code - 0xD800) << 10) + (hex(i + 2) - 0xDC00);
            }
            chars.push_back({code, c.place});
        }
        // Should the places ever go astray, the parser's text stands, placed at its string.
        Sources parsed = decode(value.text, false);
        const bool same =
            std::equal(chars.begin(), chars.end(), parsed.begin(), parsed.end(),
                       [](const Source& a, const Source& b) { return a.code == b.code; });
        if (same) return chars;
        for (Source& c : parsed) c.place = placeOf(value.token);
        return parsed;
    }

    const Sources& text_;
    CardBuilder builder_;
};

// ---- writing

std::string trimmedUtf8(std::string_view bytes) {
    std::string text = cp437::toUtf8(bytes);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The verse on one line, as tsv and csv hold it.
std::string oneLineVerse(const Card& card) {
    std::string verse;
    for (const std::string& line : card.lines) {
        std::string text = trimmedUtf8(line);
        text.erase(0, text.find_first_not_of(' '));
        if (!text.empty()) verse += (verse.empty() ? "" : " ") + text;
    }
    return verse;
}

std::string csvField(const std::string& text, bool alwaysQuoted) {
    if (!alwaysQuoted && text.find_first_of(",\"\r\n") == std::string::npos) return text;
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
        const std::string_view word = line.substr(k, end - k);
        auto letter = [](char c) { return isLetterOrDigit(static_cast<std::uint8_t>(c)); };
        const auto first = std::find_if(word.begin(), word.end(), letter);
        if (!crib.empty()) crib += ' ';
        if (first == word.end()) {
            crib += word;
        } else {
            const auto last = std::find_if(word.rbegin(), word.rend(), letter).base();
            crib.append(word.begin(), first + 1);
            crib.append(last, word.end());
        }
        k = end;
    }
    return crib;
}

// Each writer takes the cards of one piece of the output; `first`: no card came before.
std::string exportText(const std::vector<Card>& cards, bool first) {
    std::string out;
    for (const Card& card : cards) {
        if (!first || !out.empty()) out += '\n';
        out += trimmedUtf8(card.reference) + '\n';
        std::size_t used = card.lines.size();
        while (used > 0 && trimmedUtf8(card.lines[used - 1]).empty()) --used;
        for (std::size_t k = 0; k < used; ++k) out += trimmedUtf8(card.lines[k]) + '\n';
    }
    return out;
}

std::string exportCrib(const std::vector<Card>& cards, bool first) {
    std::string out;
    for (const Card& card : cards) {
        if (!first || !out.empty()) out += '\n';
        out += trimmedUtf8(card.reference) + '\n';
        for (const std::string& line : card.lines) {
            if (const std::string crib = trimmedUtf8(cribLine(line)); !crib.empty())
                out += crib + '\n';
        }
    }
    return out;
}

std::string exportTsv(const std::vector<Card>& cards) {
    std::string out;
    for (const Card& card : cards)
        out += trimmedUtf8(card.reference) + '\t' + oneLineVerse(card) + '\n';
    return out;
}

std::string exportCsv(const std::vector<Card>& cards, bool first) {
    std::string out;
    for (const Card& card : cards) {
        const std::string reference = trimmedUtf8(card.reference);
        const std::string verse = oneLineVerse(card);
        // A first card that reads as the header line would be skipped on import.
        const bool header = first && out.empty() && reference == "reference" && verse == "verse";
        out += csvField(reference, header) + ',' + csvField(verse, false) + "\r\n";
    }
    return out;
}

// The elements of the array, each indented one step as the whole array's dump would have
// them; the brackets are written by CardExport.
std::string exportJson(const std::vector<Card>& cards, bool first) {
    std::string out;
    for (const Card& card : cards) {
        nlohmann::ordered_json lines = nlohmann::ordered_json::array();
        for (const std::string& line : card.lines) lines.push_back(trimmedUtf8(line));
        const nlohmann::ordered_json element = {{"reference", trimmedUtf8(card.reference)},
                                                {"lines", std::move(lines)}};
        out += first && out.empty() ? "[\n  " : ",\n  ";
        const std::string text = element.dump(2);
        for (char c : text) {
            out += c;
            if (c == '\n') out += "  ";  // a string's own line breaks are escaped
        }
    }
    return out;
}

}  // namespace

ImportResult importCards(std::string_view utf8, const ImportOptions& options) {
    ImportResult result;
    try {
        if (options.format == Format::Crib) refuse({}, "a crib cannot be imported");
        if (options.keepLines && options.format != Format::Text && options.format != Format::Json)
            refuse({}, "lines are kept as they stand in text and json only");
        const Sources text = decode(utf8, true);
        switch (options.format) {
            case Format::Text:
                result.cards = importText(text, options);
                break;
            case Format::Tsv:
                result.cards = importTsv(text, options);
                break;
            case Format::Csv:
                result.cards = importCsv(text, options);
                break;
            case Format::Json: {
                // The parser reads the text after the byte order mark, like decode.
                const std::string_view bom = "\xEF\xBB\xBF";
                const std::string_view body =
                    utf8.substr(0, bom.size()) == bom ? utf8.substr(bom.size()) : utf8;
                result.cards = JsonImport(text, options).run(body);
                break;
            }
            case Format::Crib:
                break;
        }
    } catch (Refusal& refusal) {
        result.cards.clear();
        result.error = std::move(refusal.error);
    }
    return result;
}

std::string exportCards(const std::vector<Card>& cards, Format format) {
    CardExport exported(format);
    std::string text = exported.piece(cards);
    return text.append(exported.end());
}

std::string CardExport::piece(const std::vector<Card>& cards) {
    std::string out;
    switch (format_) {
        case Format::Text:
            out = exportText(cards, first_);
            break;
        case Format::Tsv:
            out = exportTsv(cards);
            break;
        case Format::Csv:
            out = exportCsv(cards, first_);
            break;
        case Format::Json:
            out = exportJson(cards, first_);
            break;
        case Format::Crib:
            out = exportCrib(cards, first_);
            break;
    }
    first_ = first_ && cards.empty();
    return out;
}

std::string CardExport::end() const {
    if (format_ != Format::Json) return {};
    return first_ ? "[]\n" : "\n]\n";
}

Format formatForName(std::string_view fileName) {
    auto endsWith = [fileName](std::string_view suffix) {
        if (fileName.size() < suffix.size()) return false;
        const std::string_view tail = fileName.substr(fileName.size() - suffix.size());
        return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        });
    };
    if (endsWith(".tsv")) return Format::Tsv;
    if (endsWith(".csv")) return Format::Csv;
    if (endsWith(".json")) return Format::Json;
    return Format::Text;
}

}  // namespace vk::packtool
