/*
 * Reads an array of card objects through the parser's event interface and writes the same shape
 * back. Each event takes one token from JsonTokens, which walks the text beside the parser, so
 * that a value carries its line and column. The values of one object gather in card_; when the
 * object closes, add() checks its keys and kinds and runs the card builder, and the card or its
 * refusal goes to the sink. A stack of frames tells what each event belongs to. Strings are read a
 * second time from the text to place each of their characters.
 */
#include "packtool/formats/json.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "packtool/formats/card_builder.h"
#include "packtool/formats/output.h"
#include "text/control_names.h"

namespace vk::packtool::formats {
namespace {

// Other stands for null, booleans, numbers and binary: no card uses them, but they still have a
// place to be refused at.
enum class JsonKind : unsigned char { String, Array, Object, Other };

// Where a token starts in the text.
struct JsonToken {
    // In bytes from the start of the text after its byte order mark.
    std::size_t offset = 0;
    Place place;
};

struct JsonValue {
    JsonKind kind;
    JsonToken token;
    // Empty for the other kinds.
    std::string text;  // of a string, as the parser decoded it
};

// A key of a card object with its value. The key's own token is kept because unknown and duplicate
// keys are refused at the key.
struct JsonMember {
    std::string key;
    JsonToken keyToken;
    JsonValue value;
    std::vector<JsonValue> elements;  // of a "lines" array
};

struct JsonCard {
    JsonValue value;
    // In the order written, doubles included, so that add() can point at the second of two equal
    // keys.
    std::vector<JsonMember> members;
};

// The place of every token the parser reports, found by walking the text alongside it:
// the parser itself tells only byte counts, and only for syntax errors. On valid JSON the
// n-th token found here is the n-th event the parser reports, keys included.
class JsonTokens {
  public:
    explicit JsonTokens(std::string_view text) : text_(text) {}

    // Gives the token here and moves past it. Commas and colons are skipped because the parser
    // reports no event for them: {"a": 1} gives four tokens, the brace, the key, the number and
    // the closing brace.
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
                    // Takes the backslash here and the character after it below, so that an
                    // escaped quote does not end the string.
                    if (text_[at_] == '\\' && at_ + 1 < text_.size()) step();
                    step();
                }
                if (at_ < text_.size()) step();
            } else if (isStructural(c)) {
                step();
            } else {
                // A number or a word such as true runs to the next space or structural character.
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
        // "é" is the bytes C3 A9: C3 moves the column on by one, and A9, a continuation byte,
        // leaves it.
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
    // Counts the lines and columns of the bytes before the offset, the same way as
    // JsonTokens::step; an offset past the end gives the place of the end.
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

    // Cards already handed to the sink stay there when a later syntax error ends the parse; the
    // error is then the last thing reported.
    void run() {
        bool ok = false;
        try {
            ok = nlohmann::json::sax_parse(text_.begin(), text_.end(), this);
        } catch (const nlohmann::json::exception&) {
            ok = false;
            // No position comes with this error, so errorByte_ keeps its value, 0 unless
            // parse_error has set it.
            errorMessage_ = "json syntax error";
        }
        if (!ok) {
            sink_.refused({placeOfByte(text_, errorByte_).line,
                           placeOfByte(text_, errorByte_).column, errorMessage_});
            return;
        }
        // The text was valid JSON, but its outermost value was no array and so held no cards.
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
        // Taken for each key, even one deep inside a value that is ignored: one token missed would
        // shift the place of everything after it.
        const JsonToken token = tokens_.next();
        if (!frames_.empty() && frames_.back() == Frame::Card) {
            key_ = std::move(text);
            keyToken_ = token;
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override {
        // The parser counts the bytes read, the one at fault included, so position 5 means offset
        // 4.
        errorByte_ = position > 0 ? position - 1 : 0;
        std::string message = error.what();
        // The parser's own place counts bytes; ours replaces it.
        if (const auto colon = message.find(": "); colon != std::string::npos)
            message.erase(0, colon + 2);
        // Drops what the parser was doing and keeps what went wrong: "syntax error while parsing
        // value - invalid literal" becomes "invalid literal".
        if (const auto dash = message.find(" - "); dash != std::string::npos)
            message.erase(0, dash + 3);
        // The parser repeats the input it read last; cutting exactly that text leaves anything the
        // message says after it.
        const std::string echo = "; last read: '" + lastToken + "'";
        if (const auto at = message.find(echo); at != std::string::npos)
            message.erase(at, echo.size());
        errorMessage_ = "json syntax error: " + message;
        // Stops the parse: after a syntax error the tokens and the events can no longer be
        // matched.
        return false;
    }

  private:
    // What an open array or object is: Cards the outermost array, Card an object in it, Lines the
    // "lines" array of a card. Other is any other one, whose contents are passed over with only
    // their tokens counted.
    enum class Frame : unsigned char { Cards, Card, Lines, Other };

    // Takes the token of a value and files the value by the innermost open frame. Under Other
    // nothing is stored.
    bool value(JsonKind kind, std::string text = {}) {
        const JsonValue v{kind, tokens_.next(), std::move(text)};
        Frame inside = Frame::Other;
        if (frames_.empty()) {
            if (kind == JsonKind::Array)
                inside = Frame::Cards;
            else
                top_ = v.token.place;
        } else if (frames_.back() == Frame::Cards) {
            // The sink counts from the start of the whole input, so the byte order mark is added
            // back.
            sink_.consumed(skipped_ + v.token.offset);
            card_ = JsonCard{v, {}};
            if (kind == JsonKind::Object)
                inside = Frame::Card;
            else
                finishCard();  // refused: a card is an object
        } else if (frames_.back() == Frame::Card) {
            // A "lines" that is no array opens no Lines frame and is left for add() to refuse.
            if (kind == JsonKind::Array && key_ == "lines") inside = Frame::Lines;
            card_.members.push_back({key_, keyToken_, v, {}});
        } else if (frames_.back() == Frame::Lines) {
            // An array inside "lines" is stored as one element, and its frame is Other, so its own
            // values do not end up among the lines.
            card_.members.back().elements.push_back(v);
        }
        // One frame for each opening, Other included, because close() pops one for each closing.
        if (kind == JsonKind::Array || kind == JsonKind::Object) frames_.push_back(inside);
        return true;
    }

    bool close() {
        // The closing bracket is a token too.
        tokens_.next();
        if (frames_.empty()) return true;
        const Frame closed = frames_.back();
        frames_.pop_back();
        if (closed == Frame::Card) finishCard();
        return true;
    }

    // A refusal is caught by oneCard and does not pass through the parser, and the event still
    // returns true, so the cards after a refused one are read.
    void finishCard() {
        oneCard(sink_, [this]() -> std::optional<Card> { return add(card_); });
    }

    // Checks the whole shape before the builder is touched: first the keys in the order written,
    // then which are missing or clash, then their kinds. The first failure is the one reported.
    Card add(const JsonCard& card) {
        if (card.value.kind != JsonKind::Object)
            refuse(card.value.token.place, "expected a card object");
        const JsonMember* reference = nullptr;
        const JsonMember* lines = nullptr;
        const JsonMember* verse = nullptr;
        for (const JsonMember& member : card.members) {
            // Points at the variable for this key, so one test finds a key seen before and one
            // assignment fills it, whichever of the three it is.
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
        // Points at whichever key was written later, the one that made the clash.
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
        // The reference's place stands for the card in refusals that have no character of their
        // own.
        const Place where = reference->value.token.place;
        builder_.start(convert.glyphsOf(charsOf(reference->value), Field::Reference), where);
        if (verse) {
            builder_.wrapped(convert.glyphsOf(charsOf(verse->value), Field::Verse),
                             verse->value.token.place);
        } else if (builder_.options().keepLines) {
            // Each element becomes one line of the card, so a seventh is refused by keptLines.
            std::vector<std::pair<Glyphs, Place>> kept;
            for (const JsonValue& element : lines->elements)
                kept.emplace_back(convert.glyphsOf(charsOf(element), Field::Line),
                                  element.token.place);
            builder_.keptLines(kept);
        } else {
            Glyphs joined;
            for (const JsonValue& element : lines->elements) {
                // Elements are joined with a space so that words do not run together: "In the" and
                // "beginning" give "In the beginning". Empty elements at the start add no space.
                if (!joined.empty()) joined.push_back({' ', {}});
                convert.append(charsOf(element), Field::Verse, joined);
            }
            builder_.wrapped(joined, lines->value.token.place);
        }
        return builder_.card();
    }

    // Repeats a key in the message only when it is short printable ASCII; any other key is
    // answered with what a card may hold, so control characters and long text stay out of the
    // message.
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
        // Starts just past the opening quote, in bytes and in columns alike.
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
                // Setting bit 0x20 makes a capital digit small: 'F' becomes 'f', and 'f' - 'a' +
                // 10 is 15. The parser has already accepted these as hex digits.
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
            // The quote, the backslash and the slash stand for themselves after a backslash; the
            // letters below are replaced.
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
                    // Past the backslash and the "u" of the second escape, so that hex() starts at
                    // its digits.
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
        // Compares the characters alone, as the places in parsed are all that of the string.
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
    // The open arrays and objects, innermost last; empty outside the top-level value.
    std::vector<Frame> frames_;
    // The last key of the open card, which belongs to the value that comes next.
    std::string key_;
    JsonToken keyToken_;
    JsonCard card_;
    std::optional<Place> top_;  // of a top-level value that is no array
    // Offset in text_ of the byte a syntax error is reported at.
    std::size_t errorByte_ = 0;
    std::string errorMessage_;
};

// The place of the first byte that is no UTF-8, if any.
std::optional<Place> firstInvalidUtf8(std::string_view text) {
    Place place{1, 1};
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // An ASCII byte is complete in itself and needs no decoder.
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

// Every control as its \u escape, DEL, the C1 controls and the line and paragraph separators
// too (unicode::isControlCode), which JSON would let through as they are: a damaged field
// tells a terminal nothing, and a reader of the JSON gets its characters back.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        char32_t code = byte;
        if (byte >= 0x80) {
            const utf8::Decoded d = utf8::decodeNext(text.substr(at));
            length = d.length;
            code = d.codePoint;
        }
        switch (code) {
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
                if (unicode::isControlCode(code)) {
                    // Room for the six characters of an escape and the ending zero; the highest
                    // code named above, U+2029, still has four digits.
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
                    out += escape;
                } else {
                    // Copies the bytes as they came, all of a character at once.
                    out.append(text, at, length);
                }
        }
        at += length;
    }
    out += '"';
}

}  // namespace

void importJson(std::string_view utf8, const ImportOptions& options, CardSink& sink) {
    // The parser reads the text after the byte order mark; columns start after it too.
    const std::size_t skipped = utf8.substr(0, 3) == kByteOrderMark ? kByteOrderMark.size() : 0;
    const std::string_view body = utf8.substr(skipped);
    // Tested over the whole text before the parser starts, so one bad byte refuses the input with
    // no card handed on, and the place is known in characters.
    if (const auto invalid = firstInvalidUtf8(body)) {
        sink.refused({invalid->line, invalid->column, "invalid UTF-8"});
        return;
    }
    JsonImport(body, skipped, options, sink).run();
}

// Leaves the array open: the first card writes the opening bracket, each later one the comma after
// the card before it, and finishJson closes. Empty lines are written too, as empty strings, so a
// line keeps its position in the array.
void writeJson(const Card& card, bool unicode, bool first, std::string& out) {
    out += first ? "[\n  {\n    \"reference\": " : ",\n  {\n    \"reference\": ";
    appendJsonString(out, trimmedUtf8(card.reference, unicode));
    out += ",\n    \"lines\": [";
    for (std::size_t k = 0; k < card.lines.size(); ++k) {
        out += k == 0 ? "\n      " : ",\n      ";
        appendJsonString(out, trimmedUtf8(card.lines[k], unicode));
    }
    out += "\n    ]\n  }";
}

// With no card written the opening bracket is missing as well, so both are written here.
void finishJson(bool none, std::string& out) {
    out += none ? "[]\n" : "\n]\n";
}

}  // namespace vk::packtool::formats
