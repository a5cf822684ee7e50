#include "formats/key_decoder.h"

#include <array>
#include <cstdint>
#include <optional>

#include "formats/key_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace vk {
namespace {

constexpr char kEscByte = '\x1b';
// Real key sequences are a handful of bytes; the bound keeps a stuck or hostile stream from
// holding input back forever.
constexpr std::size_t kMaxSequence = 64;
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Modifier bits as xterm encodes them in (parameter - 1). Meta counts as Alt: a PC has no Meta.
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;
constexpr unsigned kMeta = 8;

enum class Named {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    Up,
    PgUp,
    Left,
    Centre,
    Right,
    End,
    Down,
    PgDn,
    Ins,
    Del,
    Tab,
};

// PC scan codes of a key alone and with one modifier; 0 where a PC has none.
struct ScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 24> kScanCodes = {{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 0, 119, 151},  {72, 0, 141, 152},  {73, 0, 132, 153},    {75, 0, 115, 155},
    {76, 0, 143, 0},    {77, 0, 116, 157},  {79, 0, 117, 159},    {80, 0, 145, 160},
    {81, 0, 118, 161},  {82, 0, 146, 162},  {83, 0, 147, 163},    {9, 15, 148, 165},
}};

Named functionKey(unsigned index) {
    return static_cast<Named>(static_cast<unsigned>(Named::F1) + index);
}

std::string ext(unsigned scanCode) {
    return key::extended(static_cast<char>(scanCode));
}

std::string namedKey(Named k, unsigned mods) {
    const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(k)];
    // One key text per press: a PC reports only the strongest modifier.
    if (mods & (kAlt | kMeta)) return codes.alt ? ext(codes.alt) : key::kUnknown;
    if (mods & kCtrl) return codes.ctrl ? ext(codes.ctrl) : key::kUnknown;
    if ((mods & kShift) && codes.shift) return ext(codes.shift);
    // A PC's grey keys give the same scan code with Shift.
    return k == Named::Tab ? key::kTab : ext(codes.plain);
}

// Alt+key on a PC reports the key's position, so it follows the US layout's rows.
std::string altCharacter(char32_t c) {
    constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
    constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c < 0x80) {
        const std::size_t i = kShifted.find(static_cast<char>(c));
        if (i != std::string_view::npos) c = static_cast<unsigned char>(kUnshifted[i]);
    }
    struct Row {
        std::string_view keys;
        unsigned firstCode;
    };
    constexpr std::array<Row, 4> kRows = {{
        {"qwertyuiop[]", 16},
        {"asdfghjkl;'`", 30},
        {"\\zxcvbnm,./", 43},
        {"1234567890-=", 120},
    }};
    if (c >= 0x80) return key::kUnknown;
    for (const Row& row : kRows) {
        const std::size_t i = row.keys.find(static_cast<char>(c));
        if (i != std::string_view::npos) return ext(row.firstCode + static_cast<unsigned>(i));
    }
    return key::kUnknown;
}

std::string byteKey(unsigned char b) {
    switch (b) {
        case 0:
            return ext(3);  // a PC's Ctrl+2
        case '\b':
        case 0x7F:
            return key::kBackspace;
        case '\n':
        case '\r':
            return key::kEnter;
        default:
            return std::string(1, static_cast<char>(b));
    }
}

// A character key (by Unicode code point) with xterm modifier bits.
std::string characterKey(char32_t c, unsigned mods) {
    const bool alt = mods & (kAlt | kMeta);
    switch (c) {
        case 0:
            return alt ? key::kUnknown : ext(3);
        case '\t':
            return namedKey(Named::Tab, mods);
        case '\r':
        case '\n':
            return alt ? ext(28) : key::kEnter;
        case '\b':
        case 0x7F:
            return alt ? ext(14) : key::kBackspace;
        case 0x1B:
            return alt ? ext(1) : key::kEsc;
        default:
            break;
    }
    if (c < 0x20) return alt ? key::kUnknown : std::string(1, static_cast<char>(c));
    if (alt) return altCharacter(c);
    if (mods & kCtrl) {
        if ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_')) {
            // As the terminal would send the control byte itself: Ctrl+J is Enter.
            return byteKey(static_cast<unsigned char>(c & 0x1F));
        }
        return key::kUnknown;
    }
    if (c < 0x7F) {
        if ((mods & kShift) && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        return std::string(1, static_cast<char>(c));
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return key::kUnknown;
    const auto code = cp437::fromUnicode(c);
    if (code && *code >= 0x20 && *code != 0x7F) return std::string(1, static_cast<char>(*code));
    return key::kUnknown;
}

KeyDecoding take(std::size_t n, std::string keyText) {
    return {n, std::move(keyText), false};
}

KeyDecoding needMore() {
    return {0, {}, true};
}

unsigned char byteAt(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// Numeric parameters of a CSI or SS3 sequence; sub-parameters after ':' are not needed.
struct Parameters {
    std::array<unsigned, 8> values{};
    std::size_t count = 0;
    bool valid = true;

    unsigned operator[](std::size_t i) const { return i < count ? values[i] : 0; }
};

Parameters parseParameters(std::string_view text) {
    Parameters p;
    if (text.empty()) return p;
    bool inSubParameter = false;
    p.count = 1;
    for (char c : text) {
        if (c == ';') {
            if (p.count == p.values.size()) {
                p.valid = false;
                return p;
            }
            ++p.count;
            inSubParameter = false;
        } else if (c == ':') {
            inSubParameter = true;
        } else if (c >= '0' && c <= '9') {
            unsigned& v = p.values[p.count - 1];
            if (!inSubParameter && v < 100000) v = v * 10 + static_cast<unsigned>(c - '0');
        } else {
            p.valid = false;
            return p;
        }
    }
    return p;
}

unsigned modifierBits(unsigned parameter) {
    return parameter >= 2 ? (parameter - 1) & 0xFu : 0;
}

// Cursor keys and F1-F4 carry the modifier second ("1;5A"), older forms alone ("5A").
unsigned cursorModifiers(const Parameters& p) {
    return modifierBits(p.count >= 2 ? p[1] : p[0]);
}

std::string tildeKey(unsigned number, unsigned mods) {
    switch (number) {
        case 1:
        case 7:
            return namedKey(Named::Home, mods);
        case 2:
            return namedKey(Named::Ins, mods);
        case 3:
            return namedKey(Named::Del, mods);
        case 4:
        case 8:
            return namedKey(Named::End, mods);
        case 5:
            return namedKey(Named::PgUp, mods);
        case 6:
            return namedKey(Named::PgDn, mods);
        default:
            break;
    }
    if (number >= 11 && number <= 15) return namedKey(functionKey(number - 11), mods);
    if (number >= 17 && number <= 21) return namedKey(functionKey(number - 12), mods);
    if (number == 23) return namedKey(Named::F11, mods);
    if (number == 24) return namedKey(Named::F12, mods);
    // rxvt numbers Shift+F3..F10 on after F12, skipping as the unshifted ones do.
    constexpr std::array<unsigned, 8> kShiftedF3ToF10 = {25, 26, 28, 29, 31, 32, 33, 34};
    for (std::size_t i = 0; i < kShiftedF3ToF10.size(); ++i) {
        if (kShiftedF3ToF10[i] == number) {
            return namedKey(functionKey(static_cast<unsigned>(i) + 2), mods | kShift);
        }
    }
    return key::kUnknown;
}

bool isParameterByte(unsigned char b) {
    return b >= 0x30 && b <= 0x3F;
}
bool isIntermediateByte(unsigned char b) {
    return b >= 0x20 && b <= 0x2F;
}
bool isFinalByte(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}

// The cursor keys, Home, End, the keypad centre and F1-F4: the same final byte after CSI
// or SS3.
std::optional<std::string> cursorKey(unsigned char final, unsigned mods) {
    switch (final) {
        case 'A':
            return namedKey(Named::Up, mods);
        case 'B':
            return namedKey(Named::Down, mods);
        case 'C':
            return namedKey(Named::Right, mods);
        case 'D':
            return namedKey(Named::Left, mods);
        case 'H':
            return namedKey(Named::Home, mods);
        case 'F':
            return namedKey(Named::End, mods);
        case 'E':
            return namedKey(Named::Centre, mods);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return namedKey(functionKey(final - 'P'), mods);
        default:
            return std::nullopt;
    }
}

std::string csiKey(const Parameters& p, unsigned char final, unsigned extraMods) {
    const unsigned mods = cursorModifiers(p) | extraMods;
    if (auto cursor = cursorKey(final, mods)) return *cursor;
    switch (final) {
        case 'G':  // the Linux console's keypad 5
            return namedKey(Named::Centre, mods);
        case 'Z':
            return namedKey(Named::Tab, mods | kShift);
        case 'a':  // rxvt's Shift+arrows
            return namedKey(Named::Up, mods | kShift);
        case 'b':
            return namedKey(Named::Down, mods | kShift);
        case 'c':
            return namedKey(Named::Right, mods | kShift);
        case 'd':
            return namedKey(Named::Left, mods | kShift);
        case 'M':  // urxvt's mouse report "Esc [ b;x;y M"
            return {};
        case 'u':
            return p.count > 0 && p[0] > 0 ? characterKey(p[0], modifierBits(p[1]) | extraMods)
                                           : key::kUnknown;
        default:
            break;
    }
    const unsigned keyMods = modifierBits(p[1]) | extraMods;
    switch (final) {
        case '~':
            if (p[0] == 27 && p.count >= 3) return characterKey(p[2], keyMods);
            if (p[0] == 201) return {};  // the end of a paste whose start was lost
            return tildeKey(p[0], keyMods);
        case '^':  // rxvt puts the modifier in the final byte
            return tildeKey(p[0], keyMods | kCtrl);
        case '$':
            return tildeKey(p[0], keyMods | kShift);
        case '@':
            return tildeKey(p[0], keyMods | kCtrl | kShift);
        default:
            return key::kUnknown;
    }
}

bool isReport(std::string_view parameters) {
    return !parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?';
}

// `in` starts with Esc [.
KeyDecoding decodeCsi(std::string_view in, bool paused, unsigned extraMods) {
    const std::size_t n = in.size();
    if (n == 2) return paused ? take(2, characterKey('[', kAlt)) : needMore();
    const unsigned char first = byteAt(in, 2);
    if (first == '[') {
        // The Linux console's F1-F5: exactly one letter follows.
        if (n == 3) return paused ? take(3, key::kUnknown) : needMore();
        const unsigned char letter = byteAt(in, 3);
        if (!isFinalByte(letter)) return take(3, key::kUnknown);
        if (letter >= 'A' && letter <= 'E') {
            return take(4, namedKey(functionKey(letter - 'A'), extraMods));
        }
        return take(4, key::kUnknown);
    }
    if (first == 'M') {
        // X10 mouse: three raw bytes of button and position, any values.
        constexpr std::size_t kLength = 6;
        if (n < kLength) return paused ? take(n, {}) : needMore();
        return take(kLength, {});
    }
    std::size_t p = 2;
    std::size_t parametersEnd = 0;  // set once an intermediate byte is seen
    for (;;) {
        if (p >= n) {
            if (!paused) return needMore();
            return take(n, isReport(in.substr(2)) ? std::string() : key::kUnknown);
        }
        if (p >= kMaxSequence) return take(p, key::kUnknown);
        const unsigned char b = byteAt(in, p);
        if (parametersEnd == 0 && isParameterByte(b)) {
            ++p;
            continue;
        }
        // rxvt's Shift ends a key's number; after anything else "$" is an intermediate.
        if (b == '$' && parametersEnd == 0 && p > 2 &&
            in.substr(2, p - 2).find_first_not_of("0123456789") == std::string_view::npos)
            break;
        if (isIntermediateByte(b)) {
            if (parametersEnd == 0) parametersEnd = p;
            ++p;
            continue;
        }
        if (isFinalByte(b)) break;
        return take(p, isReport(in.substr(2, p - 2)) ? std::string() : key::kUnknown);
    }
    const std::size_t consumed = p + 1;
    const std::string_view parameters = in.substr(2, (parametersEnd ? parametersEnd : p) - 2);
    if (isReport(parameters)) return take(consumed, {});
    if (parametersEnd != 0) return take(consumed, key::kUnknown);
    const Parameters params = parseParameters(parameters);
    if (!params.valid) return take(consumed, key::kUnknown);
    return take(consumed, csiKey(params, byteAt(in, p), extraMods));
}

std::string ss3Key(const Parameters& p, unsigned char final, unsigned extraMods) {
    const unsigned mods = cursorModifiers(p) | extraMods;
    if (auto cursor = cursorKey(final, mods)) return *cursor;
    switch (final) {
        case 'a':  // rxvt's Ctrl+arrows
            return namedKey(Named::Up, mods | kCtrl);
        case 'b':
            return namedKey(Named::Down, mods | kCtrl);
        case 'c':
            return namedKey(Named::Right, mods | kCtrl);
        case 'd':
            return namedKey(Named::Left, mods | kCtrl);
        // The application keypad types the characters printed on its keys.
        case 'M':
            return characterKey('\r', mods);
        case 'I':
            return characterKey('\t', mods);
        case 'X':
            return characterKey('=', mods);
        default:
            break;
    }
    if (final >= 'j' && final <= 'y') {
        constexpr std::string_view kKeypad = "*+,-./0123456789";
        return characterKey(static_cast<unsigned char>(kKeypad[final - 'j']), mods);
    }
    return key::kUnknown;
}

// `in` starts with Esc O.
KeyDecoding decodeSs3(std::string_view in, bool paused, unsigned extraMods) {
    const std::size_t n = in.size();
    if (n == 2) return paused ? take(2, characterKey('O', kAlt)) : needMore();
    std::size_t p = 2;
    for (;;) {
        if (p >= n) return paused ? take(n, key::kUnknown) : needMore();
        if (p >= kMaxSequence) return take(p, key::kUnknown);
        const unsigned char b = byteAt(in, p);
        if (isParameterByte(b)) {
            ++p;
            continue;
        }
        if (isFinalByte(b)) break;
        return take(p, key::kUnknown);
    }
    const Parameters params = parseParameters(in.substr(2, p - 2));
    if (!params.valid) return take(p + 1, key::kUnknown);
    return take(p + 1, ss3Key(params, byteAt(in, p), extraMods));
}

// Esc ] (operating system command), P (device control), _ ^ X (application, privacy,
// start of string): reports a terminal may send, never key presses. Alone they are Alt+key.
constexpr std::string_view kControlStringStarts = "]P_^X";
constexpr std::size_t kMaxControlString = 4096;

// `in` starts with Esc and one of kControlStringStarts, and more follows: everything up to
// the string terminator (Esc \, or BEL after Esc ]) is consumed, no key.
KeyDecoding decodeControlString(std::string_view in, bool paused) {
    const bool bellEnds = in[1] == ']';
    for (std::size_t i = 2; i < in.size() && i < kMaxControlString; ++i) {
        if (bellEnds && in[i] == '\a') return take(i + 1, {});
        if (in[i] == kEscByte) {
            if (i + 1 >= in.size()) break;
            return take(in[i + 1] == '\\' ? i + 2 : i, {});
        }
    }
    if (in.size() >= kMaxControlString) return take(kMaxControlString, {});
    return paused ? take(in.size(), {}) : needMore();
}

// `in` starts with Esc.
KeyDecoding decodeEscape(std::string_view in, bool paused, bool utf8) {
    const std::size_t n = in.size();
    // A lone Esc cannot be told from the start of a sequence until the line goes quiet.
    if (n == 1) return paused ? take(1, key::kEsc) : needMore();
    const unsigned char second = byteAt(in, 1);
    if (second == '[') return decodeCsi(in, paused, 0);
    if (second == 'O') return decodeSs3(in, paused, 0);
    if (second == kEscByte) {
        // Alt on a key that sends a sequence (rxvt): Esc, then the sequence. Two Esc bytes
        // otherwise are two presses of Esc that arrived together.
        if (n == 2) return paused ? take(1, key::kEsc) : needMore();
        const unsigned char third = byteAt(in, 2);
        if (third == '[' || third == 'O') {
            const std::string_view rest = in.substr(1);
            // Esc pressed just before a paste: the paste is no Alt key.
            if (rest.starts_with(kPasteStart)) return take(1, key::kEsc);
            KeyDecoding d =
                third == '[' ? decodeCsi(rest, paused, kAlt) : decodeSs3(rest, paused, kAlt);
            if (!d.needMore) ++d.consumed;
            return d;
        }
        return take(1, key::kEsc);
    }
    if (kControlStringStarts.find(static_cast<char>(second)) != std::string_view::npos) {
        if (n == 2) return paused ? take(2, characterKey(second, kAlt)) : needMore();
        return decodeControlString(in, paused);
    }
    if (second < 0x80) return take(2, characterKey(second, kAlt));
    if (!utf8) return take(2, key::kUnknown);
    const utf8::Decoded next = utf8::decodeNextPartial(in.substr(1));
    if (next.status == utf8::Status::Truncated && !paused) return needMore();
    return take(1 + next.length, key::kUnknown);
}

// Adds one character to a paste's text, as far as the text has room.
void addPasted(PasteInProgress& paste, std::string_view character, bool lineBreak) {
    if (paste.text.size() + character.size() > kMaxPastedBytes) return;
    paste.text += character;
    paste.lineBreaks = lineBreak ? paste.lineBreaks + 1 : 0;
}

// The paste ends: its text, without the line breaks at its end, is its key text.
KeyDecoding endPaste(std::size_t consumed, std::optional<PasteInProgress>& paste) {
    std::string text = std::move(paste->text);
    text.resize(text.size() - paste->lineBreaks);
    paste.reset();
    return take(consumed, text.empty() ? std::string() : key::pasteKey(text));
}

// Inside a paste: one character of its text, or its end.
KeyDecoding decodePasted(std::string_view in, bool paused, bool utf8,
                         std::optional<PasteInProgress>& paste) {
    if (in.empty()) return paused ? endPaste(0, paste) : needMore();
    if (in.starts_with(kPasteEnd)) return endPaste(kPasteEnd.size(), paste);
    // What may still become the end waits for it; at a pause it is text.
    if (!paused && kPasteEnd.starts_with(in)) return needMore();
    PasteInProgress& p = *paste;
    const bool afterReturn = p.afterReturn;
    p.afterReturn = false;
    const unsigned char b = byteAt(in, 0);
    if (b == '\r' || b == '\n') {
        p.afterReturn = b == '\r';
        if (b == '\r' || !afterReturn) addPasted(p, " ", true);
        return take(1, {});
    }
    if (b == '\t') {
        addPasted(p, " ", false);
        return take(1, {});
    }
    if (b < 0x20 || b == 0x7F) return take(1, {});
    if (b < 0x80) {
        addPasted(p, in.substr(0, 1), false);
        return take(1, {});
    }
    if (!utf8) return take(1, {});
    const utf8::Decoded next = utf8::decodeNextPartial(in);
    if (next.status == utf8::Status::Truncated && !paused) return needMore();
    if (next.status == utf8::Status::Complete && next.codePoint >= 0xA0)
        addPasted(p, in.substr(0, next.length), false);
    return take(next.length, {});
}

}  // namespace

KeyDecoding decodeKey(std::string_view input, bool inputPaused, bool utf8,
                      const std::vector<TerminalKey>& terminalKeys,
                      std::optional<PasteInProgress>& paste) {
    if (paste) return decodePasted(input, inputPaused, utf8, paste);
    if (input.empty()) return {};
    if (input.starts_with(kPasteStart)) {
        paste.emplace();
        return take(kPasteStart.size(), {});
    }
    // What may still grow into a paste's start waits for the rest, whatever key a
    // description has for its first bytes.
    if (!inputPaused && kPasteStart.starts_with(input)) return needMore();
    const unsigned char first = byteAt(input, 0);
    if (first == kEscByte) {
        const TerminalKey* longest = nullptr;
        bool mayGrow = false;
        for (const TerminalKey& k : terminalKeys) {
            const std::string_view s = k.sequence;
            // A lone Esc is the Esc key whatever a description says, and a paste's start
            // marker starts a paste.
            if (s.size() < 2 || s[0] != kEscByte || s.starts_with(kPasteStart)) continue;
            if (input.starts_with(s)) {
                if (!longest || s.size() > longest->sequence.size()) longest = &k;
            } else if (s.starts_with(input)) {
                mayGrow = true;
            }
        }
        if (mayGrow && !inputPaused) return needMore();
        if (longest) return take(longest->sequence.size(), longest->keyText);
        return decodeEscape(input, inputPaused, utf8);
    }
    if (first < 0x80) return take(1, byteKey(first));
    if (!utf8) return take(1, {});
    const utf8::Decoded next = utf8::decodeNextPartial(input);
    switch (next.status) {
        case utf8::Status::Invalid:
            return take(1, {});
        case utf8::Status::Truncated:
            // Cut off by the pause: what came of the character goes at once, as no key.
            return inputPaused ? take(next.length, {}) : needMore();
        case utf8::Status::Complete:
            break;
    }
    // Characters code page 437 shows below 32 (such as U+266A) would read as control keys:
    // like every character it has no code for, they come as their own UTF-8 text.
    const auto code = cp437::fromUnicode(next.codePoint);
    if (code && *code >= 0x20 && *code != 0x7F) {
        return take(next.length, std::string(1, static_cast<char>(*code)));
    }
    if (next.codePoint < 0xA0) return take(next.length, {});  // a C1 control
    return take(next.length, std::string(input.substr(0, next.length)));
}

}  // namespace vk
