#pragma once
// Turns the bytes a terminal sends into the key texts the screens compare (see key_text.h).
// Pure: the caller reads the terminal and keeps the bytes not yet consumed.
#include <cstddef>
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

// Decodes the first key press at the front of `input`. `inputPaused`: no further byte arrived
// within the escape delay, so an incomplete sequence at the end is taken as it stands (never
// needMore then). `utf8`: the terminal sends UTF-8 (otherwise bytes >= 0x80 are of an unknown
// character set and ignored); a character code page 437 has no code for (or only a control
// code, as U+266A) is then its own UTF-8 text (key::isUnicodeText), a C1 control no key. Only
// terminal keys starting with Esc are used; the longest one that
// starts the input wins over the built-in rules.
//
// Mouse reports, bracketed pastes and other reports (Esc [ followed by < = > or ?) give no key;
// any other sequence without a PC counterpart gives key::kUnknown. An escape sequence longer than
// 64 bytes ends there as one unknown key.
KeyDecoding decodeKey(std::string_view input, bool inputPaused, bool utf8,
                      const std::vector<TerminalKey>& terminalKeys);

}  // namespace vk
