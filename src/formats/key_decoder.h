#pragma once
// Turns the bytes a terminal sends into the key texts the screens compare (see key_text.h).
// Pure: the caller reads the terminal and keeps the bytes not yet consumed.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// A key string a terminal description gives (from terminfo): its bytes and the key text it stands
// for.
struct TerminalKey {
    std::string sequence;
    std::string keyText;
};

struct KeyDecoding {
    std::size_t consumed = 0;  // bytes taken from the front of the input
    std::string keyText;       // empty when the consumed bytes are no key (ignored)
    bool needMore =
        false;  // the input ends inside a sequence that may still go on; nothing consumed
};

// A bracketed paste whose start has come and whose end has not yet: the caller keeps it from
// one call to the next, as it keeps the bytes not yet consumed.
struct PasteInProgress {
    std::string text;            // what came of it so far, as its key text will carry it
    bool afterReturn = false;    // the last byte was a carriage return: a line feed adds nothing
    std::size_t lineBreaks = 0;  // the spaces at the end of `text` that stand for line breaks
};

// A paste holds at most this much text, far more than any field takes: what comes after it is
// left out, and what is left out no field would have taken.
inline constexpr std::size_t kMaxPastedBytes = 64 * 1024;

// Decodes the first key press at the front of `input`. `inputPaused`: no further byte arrived
// within the escape delay, so an incomplete sequence at the end is taken as it stands (never
// needMore then). `utf8`: the terminal sends UTF-8 (otherwise bytes >= 0x80 are of an unknown
// character set and ignored); a character code page 437 has no code for (or only a control
// code, as U+266A) is then its own UTF-8 text (key::isUnicodeText), a C1 control no key. Only
// terminal keys starting with Esc are used; the longest one that
// starts the input wins over the built-in rules.
//
// A bracketed paste (Esc [ 200 ~, its text, Esc [ 201 ~) is one key text, key::pasteKey of its
// text: whatever it holds is text, never a key, Enter included. It is read a character at a
// time into `paste` (opened by its start, emptied again by its end): each character is
// consumed as no key, and the end gives the paste's key text. Its line breaks (CR, LF, CR LF)
// and tabs become spaces, the line breaks at its end are left out (a copied line brings one),
// and other controls, Esc among them, and bytes that are no character are left out. A pause
// ends a paste whose end has not come (the caller gives a paste a longer delay than a key): the
// text so far is its key text, and with nothing left to read the call consumes nothing. An
// empty paste is no key.
//
// Mouse reports and other reports (Esc [ followed by < = > or ?) give no key; any other
// sequence without a PC counterpart gives key::kUnknown. An escape sequence longer than 64
// bytes ends there as one unknown key.
KeyDecoding decodeKey(std::string_view input, bool inputPaused, bool utf8,
                      const std::vector<TerminalKey>& terminalKeys,
                      std::optional<PasteInProgress>& paste);

}  // namespace vk
