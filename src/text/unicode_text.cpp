#include "text/unicode_text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "text/terminal_width.h"
#include "text/utf8.h"
#include "text/utf8proc_calls.h"

namespace vk::unicode {
namespace {

constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

Utf8procLoader gLoader = nullptr;

const Utf8procCalls& library() {
    // Loaded by the first text that needs it, whichever thread reads it.
    static const Utf8procCalls& calls =
        gLoader ? gLoader() : throw std::logic_error("utf8proc was not set up");
    return calls;
}

const utf8proc_property_t& propertyOf(char32_t code) {
    // Past U+10FFFF utf8proc gives the properties of an unassigned code point.
    return *library().getProperty(static_cast<utf8proc_int32_t>(code));
}

utf8proc_category_t categoryOf(char32_t code) {
    return static_cast<utf8proc_category_t>(propertyOf(code).category);
}

bool isPrintableAscii(char32_t code) {
    return code >= 0x20 && code < 0x7F;
}

// A character of a text as this file reads it (every byte that is not UTF-8 stands alone),
// with what the display units make of it, looked up once.
struct Character {
    char32_t code;
    std::size_t length;
    bool valid;
    // What no cell shows as it is: it would move the cursor, vanish, or take a width the
    // terminal does not know.
    bool replaced;
    int columns;  // the terminal's: 0, 1 or 2; 1 for a replaced one (U+FFFD)
};

// A character of valid UTF-8: its code point and bytes.
struct Decoded {
    char32_t code;
    std::size_t length;  // 0 for a byte that is not UTF-8
};

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The character at `offset`, decoded as utf8::decodeNext decodes it (the shortest form, no
// surrogate, nothing past U+10FFFF), inline: the passes over whole fields call it for every
// character.
Decoded decodedAt(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + offset;
    const std::size_t left = text.size() - offset;
    const unsigned char lead = bytes[0];
    if (lead < 0x80) return {lead, 1};
    if (lead < 0xC2) return {0, 0};
    if (lead < 0xE0) {
        if (left < 2 || !isContinuation(bytes[1])) return {0, 0};
        return {static_cast<char32_t>((lead & 0x1F) << 6 | (bytes[1] & 0x3F)), 2};
    }
    if (lead < 0xF0) {
        if (left < 3 || !isContinuation(bytes[1]) || !isContinuation(bytes[2])) return {0, 0};
        const char32_t code = (lead & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F);
        if (code < 0x800 || (code >= 0xD800 && code < 0xE000)) return {0, 0};
        return {code, 3};
    }
    if (lead < 0xF5) {
        if (left < 4 || !isContinuation(bytes[1]) || !isContinuation(bytes[2]) ||
            !isContinuation(bytes[3]))
            return {0, 0};
        const char32_t code = (lead & 0x07) << 18 | (bytes[1] & 0x3F) << 12 |
                              (bytes[2] & 0x3F) << 6 | (bytes[3] & 0x3F);
        if (code < 0x10000 || code > 0x10FFFF) return {0, 0};
        return {code, 4};
    }
    return {0, 0};
}

// The bytes of the character at `offset`, 0 for a byte that is not UTF-8.
std::size_t validLengthAt(std::string_view text, std::size_t offset) {
    return decodedAt(text, offset).length;
}

// Eight bytes of ASCII from `offset`, skipped in one look.
bool asciiWordAt(std::string_view text, std::size_t offset) {
    if (offset + 8 > text.size()) return false;
    std::uint64_t word;
    std::memcpy(&word, text.data() + offset, sizeof word);
    return (word & 0x8080808080808080) == 0;
}

Character characterOf(char32_t code, std::size_t length) {
    // ASCII, most of many texts, needs no table.
    if (code < 0x80) {
        const bool printable = isPrintableAscii(code);
        return {code, length, true, !printable, 1};
    }
    const utf8proc_category_t category = categoryOf(code);
    const int width = terminalWidth(code);
    const bool replaced = category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_ZL ||
                          category == UTF8PROC_CATEGORY_ZP || category == UTF8PROC_CATEGORY_CF ||
                          category == UTF8PROC_CATEGORY_CN || width < 0;
    return {code, length, true, replaced, replaced ? 1 : width};
}

Character characterAt(std::string_view text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) return characterOf(lead, 1);
    const utf8::Decoded next = utf8::decodeNext(text.substr(offset));
    if (next.status != utf8::Status::Complete) return {next.codePoint, 1, false, true, 1};
    return characterOf(next.codePoint, next.length);
}

// A display unit found, before its shown text is made.
struct Unit {
    std::size_t offset;
    std::size_t length;
    int width;
    bool replaced;  // it starts with a character shown as U+FFFD
    bool onSpace;   // it starts with a zero-width character, which a space carries
};

// The display units of a text, one after the other: grapheme clusters by utf8proc's rule,
// measured by the terminal's widths (terminal_width.h), as a terminal places their characters.
// A character a cell does not show is a unit of its own, with the zero-width characters that
// follow it drawn over its U+FFFD.
class UnitReader {
  public:
    explicit UnitReader(std::string_view text) : text_(text) {}

    bool done() const { return offset_ >= text_.size(); }

    Unit next() {
        const Character first = characterAt(text_, offset_);
        Unit unit{offset_, first.length, first.columns, first.replaced, false};
        if (!first.replaced && first.columns == 0) {
            unit.onSpace = true;
            unit.width = 1;
        }
        if (first.replaced) state_ = UTF8PROC_BOUNDCLASS_START;
        Character before = first;
        std::size_t i = offset_ + first.length;
        while (i < text_.size()) {
            const Character c = characterAt(text_, i);
            if (c.replaced || !joins(before, c)) break;
            unit.length += c.length;
            unit.width += c.columns;
            before = c;
            i += c.length;
        }
        offset_ = i;
        return unit;
    }

  private:
    // Whether `c` belongs to the unit of the character before it.
    bool joins(const Character& before, const Character& c) {
        if (before.replaced) return c.columns == 0;
        // Between two ASCII characters there is always a break (CR LF are controls, replaced).
        if (before.code < 0x80 && c.code < 0x80) {
            state_ = UTF8PROC_BOUNDCLASS_START;
            return false;
        }
        return !library().graphemeBreak(static_cast<utf8proc_int32_t>(before.code),
                                        static_cast<utf8proc_int32_t>(c.code), &state_);
    }

    std::string_view text_;
    std::size_t offset_ = 0;
    // utf8proc's state across the characters (regional indicator pairs, emoji sequences).
    utf8proc_int32_t state_ = UTF8PROC_BOUNDCLASS_START;
};

// ASCII is its own NFC, and folds by its letters alone.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct FreeDeleter {
    void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

std::string mapped(std::string_view text, int options) {
    const std::string valid = validUtf8(text);
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t length =
        library().map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
                      static_cast<utf8proc_ssize_t>(valid.size()), &out,
                      static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
    const std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(out);
    // Valid UTF-8 leaves utf8proc only the failure to allocate.
    if (length < 0) throw std::bad_alloc();
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
}

std::string codePointName(char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

std::string messageOf(TextFault fault, char32_t code, const FieldLimits& limits) {
    const std::string name(limits.name);
    switch (fault) {
        case TextFault::InvalidUtf8:
            return "invalid UTF-8";
        case TextFault::Control:
            return "character " + codePointName(code) + " cannot be stored in a pack";
        case TextFault::Separator:
            return "\"\\\" cannot be stored in a pack";
        case TextFault::RightToLeft:
            return "right-to-left character " + codePointName(code) +
                   " cannot be stored in a pack: terminals do not lay out right-to-left text";
        case TextFault::ZeroWidth:
            return "zero-width character " + codePointName(code) + " cannot be stored in a pack";
        case TextFault::Unassigned:
            return "unassigned character " + codePointName(code) + " cannot be stored in a pack";
        case TextFault::MarkWithoutBase:
            return "combining mark " + codePointName(code) + " cannot start a " + name;
        case TextFault::TooWide:
            return name + " wider than " + std::to_string(limits.columns) + " columns";
        case TextFault::TooLong:
            return name + " longer than " + std::to_string(limits.bytes) + " bytes";
    }
    return {};
}

std::optional<TextFault> characterFault(const Character& c, bool first) {
    if (!c.valid) return TextFault::InvalidUtf8;
    if (c.code < 0x80) {
        if (!isPrintableAscii(c.code)) return TextFault::Control;
        if (c.code == U'\\') return TextFault::Separator;
        return std::nullopt;
    }
    if (isControl(c.code)) return TextFault::Control;
    // Before the format characters: a right-to-left mark is one of them.
    if (isRightToLeft(c.code)) return TextFault::RightToLeft;
    if (isZeroWidth(c.code)) return TextFault::ZeroWidth;
    if (isUnassigned(c.code)) return TextFault::Unassigned;
    if (first && isCombiningMark(c.code)) return TextFault::MarkWithoutBase;
    return std::nullopt;
}

// What a code point is beside any other, worked out from utf8proc's data the first time a
// text holds it and kept: whether NFC can change a text for its sake, and whether a field
// holds it as it is.
enum Kind : std::uint8_t {
    kKnown = 1,
    // Combining class 0, never the second of a composition (utf8proc's own pairs, and the
    // Hangul vowels and final consonants it composes by rule), and no canonical decomposition
    // or one that NFC composes back into it: NFC leaves a text of such characters as it is.
    kStable = 2,
    // Stable, refused by no field, no mark, one or two columns: a field's check of a text of
    // such characters is its columns and bytes alone.
    kPlain = 4,
    kWide = 8,  // plain and two columns wide
};

bool isHangulJamoComposedByRule(char32_t code) {
    // The vowels that follow a leading consonant, and the trailing consonants (from U+11A7,
    // which utf8proc takes as one too) that follow a syllable of no trailing consonant.
    return (code >= 0x1161 && code <= 0x1175) || (code >= 0x11A7 && code <= 0x11C2);
}

// Whether NFC may compose the code point with a character before it.
bool composesAfter(char32_t code) {
    const utf8proc_property_t& p = propertyOf(code);
    const bool second = p.comb_index != UINT16_MAX && p.comb_index >= 0x8000;
    return second || isHangulJamoComposedByRule(code);
}

std::uint8_t kindFromProperties(char32_t code) {
    std::uint8_t kind = kKnown;
    if (code < 0x80) {
        // ASCII is its own NFC; a field refuses its controls and "\".
        kind |= kStable;
        return kind | (isPrintableAscii(code) && code != U'\\' ? kPlain : 0);
    }
    const utf8proc_property_t& p = propertyOf(code);
    if (p.combining_class != 0 || composesAfter(code)) return kind;
    if (p.decomp_seqindex != UINT16_MAX && p.decomp_type == 0) {
        // A composed character ("é") is stable when NFC keeps it and what it is made of
        // starts with a character that nothing before it composes with.
        std::string alone;
        utf8::append(alone, code);
        const std::string decomposed = mapped(alone, UTF8PROC_DECOMPOSE);
        const char32_t first = utf8::decodeNext(decomposed).codePoint;
        if (mapped(alone, UTF8PROC_COMPOSE) != alone || propertyOf(first).combining_class != 0 ||
            composesAfter(first))
            return kind;
    }
    kind |= kStable;
    const Character c = characterOf(code, 0);
    if (characterFault(c, true) || c.replaced || c.columns < 1) return kind;
    return kind | kPlain | (c.columns == 2 ? kWide : 0);
}

// Filled as texts meet the code points: a code point's kind is the same whichever thread
// works it out, so a race only works it out twice.
std::atomic<std::uint8_t> gKinds[0x110000];

std::uint8_t kindOf(char32_t code) {
    std::uint8_t kind = gKinds[code].load(std::memory_order_relaxed);
    if (kind == 0) {
        kind = kindFromProperties(code);
        gKinds[code].store(kind, std::memory_order_relaxed);
    }
    return kind;
}

}  // namespace

void setUtf8procLoader(Utf8procLoader loader) {
    gLoader = loader;
}

int codePointWidth(char32_t code) {
    if (isPrintableAscii(code)) return 1;
    return characterOf(code, 0).columns;
}

bool isCombiningMark(char32_t code) {
    const utf8proc_category_t category = categoryOf(code);
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
           category == UTF8PROC_CATEGORY_ME;
}

bool isControl(char32_t code) {
    const utf8proc_category_t category = categoryOf(code);
    return category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

bool isRightToLeft(char32_t code) {
    switch (propertyOf(code).bidi_class) {
        case UTF8PROC_BIDI_CLASS_R:
        case UTF8PROC_BIDI_CLASS_AL:
        case UTF8PROC_BIDI_CLASS_AN:
        case UTF8PROC_BIDI_CLASS_RLE:
        case UTF8PROC_BIDI_CLASS_RLO:
        case UTF8PROC_BIDI_CLASS_RLI:
            return true;
        default:
            return false;
    }
}

bool isZeroWidth(char32_t code) {
    return categoryOf(code) == UTF8PROC_CATEGORY_CF;
}

bool isUnassigned(char32_t code) {
    return categoryOf(code) == UTF8PROC_CATEGORY_CN;
}

bool isWordOfItsOwn(char32_t code) {
    const utf8proc_property_t& p = propertyOf(code);
    if (p.category != UTF8PROC_CATEGORY_LO && p.category != UTF8PROC_CATEGORY_LM) return false;
    switch (p.boundclass) {
        case UTF8PROC_BOUNDCLASS_L:
        case UTF8PROC_BOUNDCLASS_V:
        case UTF8PROC_BOUNDCLASS_T:
        case UTF8PROC_BOUNDCLASS_LV:
        case UTF8PROC_BOUNDCLASS_LVT:
            return false;  // Hangul
        default:
            return codePointWidth(code) == 2;
    }
}

bool isLetter(char32_t code) {
    switch (categoryOf(code)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
            return true;
        default:
            return false;
    }
}

bool isWordCharacter(char32_t code) {
    const utf8proc_category_t category = categoryOf(code);
    const bool number = category == UTF8PROC_CATEGORY_ND || category == UTF8PROC_CATEGORY_NL ||
                        category == UTF8PROC_CATEGORY_NO;
    return number || isLetter(code) || isCombiningMark(code);
}

bool isSpace(char32_t code) {
    return categoryOf(code) == UTF8PROC_CATEGORY_ZS;
}

bool isDash(char32_t code) {
    return categoryOf(code) == UTF8PROC_CATEGORY_PD;
}

std::string validUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = validLengthAt(text, i);
        if (length > 0)
            out.append(text, i, length);
        else
            out += kReplacementBytes;
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    return invalidByteCount(text) == 0;
}

std::size_t invalidByteCount(std::string_view text) {
    std::size_t invalid = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (asciiWordAt(text, i)) {
            i += 8;
            continue;
        }
        const std::size_t length = validLengthAt(text, i);
        invalid += length == 0;
        i += std::max<std::size_t>(length, 1);
    }
    return invalid;
}

bool isStableNfc(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (asciiWordAt(text, i)) {
            i += 8;
            continue;
        }
        const Decoded c = decodedAt(text, i);
        if (c.length == 0 || !(kindOf(c.code) & kStable)) return false;
        i += c.length;
    }
    return true;
}

std::optional<int> plainColumns(std::string_view text) {
    int columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Decoded c = decodedAt(text, i);
        if (c.length == 0) return std::nullopt;
        const std::uint8_t kind = kindOf(c.code);
        if (!(kind & kPlain)) return std::nullopt;
        columns += kind & kWide ? 2 : 1;
        i += c.length;
    }
    return columns;
}

std::string toNfc(std::string_view text) {
    if (isStableNfc(text)) return std::string(text);
    return mapped(text, UTF8PROC_COMPOSE);
}

bool isNfc(std::string_view text) {
    if (isStableNfc(text)) return true;
    return isValidUtf8(text) && mapped(text, UTF8PROC_COMPOSE) == text;
}

namespace {

// Whether a unit holds a Hangul vowel (U+1161 to U+1175) or final consonant (U+11A8 to
// U+11C2) that NFC joins to the jamo or syllable before it. Not one that holds the old vowel
// U+11A7, which utf8proc's composing would drop.
bool holdsComposingJamo(std::string_view unit) {
    bool composing = false;
    for (std::size_t i = 0; i + 2 < unit.size(); ++i) {
        if (static_cast<unsigned char>(unit[i]) != 0xE1) continue;
        const char32_t code = decodedAt(unit, i).code;
        if (code == 0x11A7) return false;
        composing =
            composing || (code >= 0x1161 && code <= 0x1175) || (code >= 0x11A8 && code <= 0x11C2);
    }
    return composing;
}

}  // namespace

std::vector<DisplayUnit> displayUnits(std::string_view text) {
    std::vector<DisplayUnit> units;
    for (UnitReader reader(text); !reader.done();) {
        const Unit unit = reader.next();
        DisplayUnit shown{unit.offset, unit.length, {}, unit.width};
        const std::string_view own = text.substr(unit.offset, unit.length);
        if (unit.replaced) {
            // The marks after it are drawn over the replacement.
            const std::size_t first = characterAt(text, unit.offset).length;
            shown.shown = kReplacementBytes;
            shown.shown.append(own.substr(first));
        } else if (!unit.onSpace && holdsComposingJamo(own)) {
            // Jamo that make a modern syllable are shown as that syllable, in the same two
            // columns: every Korean font has it, while few terminals draw a vowel and a final
            // over their leading consonant. Old syllables, which have no composed form, keep
            // their jamo in the one cell of their leading consonant.
            shown.shown = toNfc(own);
        } else {
            if (unit.onSpace) shown.shown = " ";
            shown.shown.append(own);
        }
        units.push_back(std::move(shown));
    }
    return units;
}

int columnWidth(std::string_view text) {
    int columns = 0;
    for (UnitReader reader(text); !reader.done();) columns += reader.next().width;
    return columns;
}

std::size_t lastUnitOffset(std::string_view text) {
    std::size_t last = 0;
    for (UnitReader reader(text); !reader.done();) last = reader.next().offset;
    return last;
}

std::string_view startWithin(std::string_view text, int columns) {
    std::size_t end = 0;
    for (UnitReader reader(text); !reader.done();) {
        const Unit unit = reader.next();
        columns -= unit.width;
        if (columns < 0) break;
        end = unit.offset + unit.length;
    }
    return text.substr(0, end);
}

std::string_view endWithin(std::string_view text, int columns) {
    std::vector<Unit> units;
    for (UnitReader reader(text); !reader.done();) units.push_back(reader.next());
    std::size_t from = text.size();
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        columns -= unit->width;
        if (columns < 0) break;
        from = unit->offset;
    }
    return text.substr(from);
}

std::string foldForComparison(std::string_view text) {
    if (isAscii(text)) {
        std::string folded(text);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    // Marks go before the case folds: folded first, the iota written under a Greek vowel
    // would become a letter, and "ἀρχῇ" would not be "αρχη".
    constexpr int kStripped = UTF8PROC_COMPAT | UTF8PROC_STRIPMARK | UTF8PROC_IGNORE;
    return mapped(mapped(text, UTF8PROC_DECOMPOSE | kStripped),
                  UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | kStripped);
}

// A character with the marks that follow it, not the whole cluster it starts: a cluster may
// hold several letters (old Hangul jamo, a letter and its spacing vowel signs), and a key types
// one of them.
std::string firstLetter(std::string_view word) {
    for (std::size_t at = 0; at < word.size();) {
        std::size_t end = at + utf8::decodeNext(word.substr(at)).length;
        while (end < word.size()) {
            const utf8::Decoded next = utf8::decodeNext(word.substr(end));
            if (next.status != utf8::Status::Complete || !isCombiningMark(next.codePoint)) break;
            end += next.length;
        }
        std::string folded = foldForComparison(word.substr(at, end - at));
        if (!folded.empty()) return folded;
        at = end;
    }
    return {};
}

std::string caseFold(std::string_view text) {
    if (isAscii(text)) {
        std::string folded(text);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    return mapped(text, UTF8PROC_COMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD);
}

std::string upperCase(std::string_view text) {
    // Composed first: a letter and a separate mark may have a capital of their own.
    const std::string valid = toNfc(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const utf8::Decoded next = utf8::decodeNext(std::string_view(valid).substr(i));
        utf8::append(out, static_cast<char32_t>(
                              library().toUpper(static_cast<utf8proc_int32_t>(next.codePoint))));
        i += next.length;
    }
    return toNfc(out);
}

std::optional<FieldRefusal> checkField(std::string_view text, const FieldLimits& limits) {
    // Most texts: their characters' columns are the display units' (none has fewer than one),
    // and none is refused.
    if (text.size() <= limits.bytes)
        if (const std::optional<int> plain = plainColumns(text); plain && *plain <= limits.columns)
            return std::nullopt;
    int columns = 0;
    std::size_t character = 0;
    for (UnitReader reader(text); !reader.done();) {
        const Unit unit = reader.next();
        for (std::size_t i = unit.offset; i < unit.offset + unit.length; ++character) {
            const Character c = characterAt(text, i);
            std::optional<TextFault> fault = characterFault(c, i == 0);
            if (!fault) {
                // A zero-width character that starts a unit is shown on a space.
                columns += i == unit.offset && unit.onSpace ? 1 : c.columns;
                if (columns > limits.columns)
                    fault = TextFault::TooWide;
                else if (i + c.length > limits.bytes)
                    fault = TextFault::TooLong;
            }
            if (fault) {
                const char32_t code = c.valid ? c.code : utf8::kReplacement;
                return FieldRefusal{*fault, i, character, code, messageOf(*fault, code, limits)};
            }
            i += c.length;
        }
    }
    return std::nullopt;
}

}  // namespace vk::unicode
