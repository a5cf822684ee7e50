#pragma once
// Key texts as every screen compares them: extended keys are code 0 plus the scan code.
#include <string>
#include <string_view>

#include "text/cp437.h"
#include "text/utf8.h"

namespace vk::key {

inline std::string extended(char scanCode) {
    return std::string(1, '\0') + scanCode;
}

inline const std::string kEnter = "\r";
inline const std::string kBackspace = "\b";
inline const std::string kEsc = "\x1b";
inline const std::string kF1 = extended(';');
inline const std::string kLeft = extended('K');
inline const std::string kRight = extended('M');
inline const std::string kUp = extended('H');
inline const std::string kDown = extended('P');
inline const std::string kHome = extended('G');
inline const std::string kEnd = extended('O');
inline const std::string kPgUp = extended('I');
inline const std::string kPgDn = extended('Q');
inline const std::string kInsert = extended('R');
inline const std::string kDelete = extended('S');
inline const std::string kTab = "\t";
inline const std::string kShiftTab = extended('\x0f');
inline const std::string kCentre = extended('L');
inline const std::string kF11 = extended('\x85');
inline const std::string kF12 = extended('\x86');
// A key a PC keyboard has no code for: no screen gives it a meaning, but it ends a wait for any
// key.
inline const std::string kUnknown = extended('\xff');
// F1..F10 have the scan codes 59..68.
inline std::string functionKey(int n) {
    return extended(static_cast<char>(58 + n));
}

inline bool isExtended(const std::string& k) {
    return k.size() == 2 && k[0] == '\0';
}

// A character code page 437 has no code for, typed on a UTF-8 terminal: the key text is the
// character's UTF-8. It is a key like any other: it ends a wait for any key, a field of a
// Unicode pack or a typed name takes it, and a classic field refuses it.
inline bool isUnicodeText(const std::string& k) {
    return k.size() >= 2 && static_cast<unsigned char>(k[0]) >= 0xC0;
}

// The character a key types, in UTF-8: a code page key's character, the text of a key from
// outside the code page; empty for every other key (controls, extended keys).
inline std::string typedCharacter(const std::string& k) {
    if (isUnicodeText(k)) return k;
    if (k.size() != 1 || static_cast<unsigned char>(k[0]) < 32) return {};
    return cp437::toUtf8(k);
}

// A paste, which a terminal in bracketed paste mode marks as one: a single key text holding
// the whole text pasted, in UTF-8, its line breaks and tabs spaces and its other controls
// left out (decodeKey makes it). No key compares equal to it, so it never answers a question
// or ends a wait: only a field takes it, as far as it fits, and every other wait passes it
// over.
inline const std::string kPasteMark = std::string("\0\xfe", 2);

inline std::string pasteKey(std::string_view text) {
    return kPasteMark + std::string(text);
}

inline bool isPaste(const std::string& k) {
    return k.size() > kPasteMark.size() && k.starts_with(kPasteMark);
}

inline std::string_view pastedText(const std::string& k) {
    return std::string_view(k).substr(kPasteMark.size());
}

// Takes the first character of a paste's text off `rest`: the key it is typed as, as decodeKey
// gives a key typed (a code page character its code, any other its own UTF-8 text).
inline std::string takePastedKey(std::string_view& rest) {
    const utf8::Decoded c = utf8::decodeNext(rest);
    std::string k(rest.substr(0, c.length));
    rest.remove_prefix(c.length);
    if (c.status != utf8::Status::Complete) return {};  // never in a paste decodeKey made
    const auto code = cp437::fromUnicode(c.codePoint);
    if (code && *code >= 0x20 && *code != 0x7F) return std::string(1, static_cast<char>(*code));
    return k;
}

}  // namespace vk::key
