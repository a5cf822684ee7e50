/*
 * Checks how bytes from a terminal become key texts, one decodeKey call at a time. A call reports
 * how many bytes it took and perhaps a key, or asks for more; the caller drops the taken bytes,
 * keeps the rest and calls again, and says whether the line has gone quiet. An open paste lives in
 * an optional that the caller must hand to successive calls along with its buffer. decodeSteps and
 * decodeAll play that caller for input that arrived at once, while the tests of split and random
 * input run loops of their own. Results are mostly compared as text made by describe, so that a
 * failure can be read.
 */
#include "formats/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/key_text.h"

namespace vk {
namespace {

using namespace std::string_literals;

// Scan codes above 127, such as 141 for Ctrl+Up, may turn negative in a char; the byte is what
// counts, and describe turns it back through unsigned char.
std::string ext(int scanCode) {
    return key::extended(static_cast<char>(scanCode));
}

// The backslash is written as hex too, so a \x1B in a message can only be an Esc byte and not four
// typed characters.
std::string escaped(std::string_view bytes) {
    std::string out;
    // Through unsigned char a byte such as 0xC3 compares as 195 and prints as two digits; as a
    // negative number it would be widened and print more.
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// Key texts in a form a failure message can show: "ext141" for an extended key.
std::string describe(const std::vector<std::string>& keys) {
    std::string out = "[";
    for (const std::string& k : keys) {
        if (out.size() > 1) out += ' ';
        if (key::isExtended(k)) {
            // The second byte of an extended key is its scan code. Without the cast 141 would
            // print as -115 where char is signed.
            out += "ext" + std::to_string(static_cast<unsigned char>(k[1]));
        } else {
            out += "'" + escaped(k) + "'";
        }
    }
    return out + "]";
}

// One decoding with no paste under way.
KeyDecoding decodeFresh(std::string_view input, bool paused,
                        const std::vector<TerminalKey>& terminalKeys = {}) {
    // The paste state ends with the call, so this suits only inputs whose result does not depend
    // on an earlier call.
    std::optional<PasteInProgress> paste;
    return decodeKey(input, paused, true, terminalKeys, paste);
}

// Bytes taken and key given by one decoding, as "6:[ext141]" ("2:-" for no key).
std::string describe(const KeyDecoding& d) {
    return std::to_string(d.consumed) + ":" + (d.keyText.empty() ? "-" : describe({d.keyText}));
}

// The decodings of `input` when it arrived at once and then the line went quiet.
std::vector<KeyDecoding> decodeSteps(std::string_view input, bool utf8,
                                     const std::vector<TerminalKey>& terminalKeys) {
    std::vector<KeyDecoding> steps;
    std::optional<PasteInProgress> paste;
    // An open paste keeps the loop going after the last byte: one more call, with empty input,
    // lets the pause end it and give its key.
    while (!input.empty() || paste) {
        const bool ending = input.empty();  // a paste without its end, ended by the pause
        const KeyDecoding d = decodeKey(input, true, utf8, terminalKeys, paste);
        // The line counts as quiet here, so asking for more is wrong. Taking nothing is right in
        // exactly one case, the closing call on empty input; elsewhere it would loop forever.
        // Taking more than there is would make remove_prefix undefined.
        if (d.needMore || (d.consumed == 0) != ending || d.consumed > input.size()) {
            ADD_FAILURE() << "no progress at \"" << escaped(input) << "\"";
            break;
        }
        steps.push_back(d);
        input.remove_prefix(d.consumed);
    }
    return steps;
}

std::vector<std::string> decodeAll(std::string_view input, bool utf8 = true,
                                   const std::vector<TerminalKey>& terminalKeys = {}) {
    std::vector<std::string> keys;
    for (const KeyDecoding& d : decodeSteps(input, utf8, terminalKeys)) {
        // Steps without a key, such as a mouse report or the start of a paste, took their bytes
        // and are left out here.
        if (!d.keyText.empty()) keys.push_back(d.keyText);
    }
    return keys;
}

// One row of a table: a label for messages, the bytes sent, and the keys expected from them in
// order. utf8 comes last so that rows can leave it out.
struct Case {
    const char* terminal;
    std::string input;
    std::vector<std::string> keys;
    bool utf8 = true;
};

// Each row's input is complete and followed by quiet, so unfinished sequences are settled rather
// than waited for. A row passes only if its keys match in number and order, which also shows that
// unwanted reports leave no stray characters behind: after the three raw bytes of an X10 mouse
// report only the typed 1 remains.
TEST(DecodeKey, SequencesRealTerminalsSend) {
    using namespace key;
    // A modifier number is one more than a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 7 is Alt
    // with Ctrl and gives 152, just as Alt alone does, and 6 is Shift with Ctrl and gives 115, as
    // Ctrl alone does. The overlong row has 2 + 62 = 64 bytes before its A: they become one
    // unknown key and the A is a key of its own. Literals are split after a hex escape because a
    // following letter such as a would be read as another hex digit, and a row with a NUL needs
    // the s suffix to keep it.
    const std::vector<Case> cases = {
        {"xterm",
         "\033[A\033[B\033[C\033[D\033[H\033[F\033[E",
         {kUp, kDown, kRight, kLeft, kHome, kEnd, kCentre}},
        {"xterm application cursor",
         "\033OA\033OD\033OH\033OF\033OE",
         {kUp, kLeft, kHome, kEnd, kCentre}},
        {"xterm Ctrl",
         "\033[1;5A\033[1;5B\033[1;5C\033[1;5D\033[1;5H\033[1;5F\033[1;5E",
         {ext(141), ext(145), ext(116), ext(115), ext(119), ext(117), ext(143)}},
        {"xterm Alt",
         "\033[1;3A\033[1;3D\033[1;3H\033[5;3~\033[6;3~\033[3;3~",
         {ext(152), ext(155), ext(151), ext(153), ext(161), ext(163)}},
        {"xterm Shift on grey keys",
         "\033[1;2A\033[1;2H\033[5;2~\033[2;2~",
         {kUp, kHome, kPgUp, kInsert}},
        {"xterm Alt beats Ctrl beats Shift, Meta is Alt",
         "\033[1;7A\033[1;6D\033[1;8C\033[1;9B",
         {ext(152), ext(115), ext(157), ext(160)}},
        {"xterm editing keys",
         "\033[5~\033[6~\033[5;5~\033[6;5~\033[2~\033[3~\033[3;5~",
         {kPgUp, kPgDn, ext(132), ext(118), kInsert, kDelete, ext(147)}},
        {"xterm F1-F12",
         "\033OP\033OQ\033OR\033OS\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~",
         {functionKey(1), functionKey(2), functionKey(3), functionKey(4), functionKey(5),
          functionKey(6), functionKey(7), functionKey(8), functionKey(9), functionKey(10), kF11,
          kF12}},
        {"xterm modified F-keys",
         "\033[1;2P\033[1;5S\033[15;2~\033[21;3~\033[23;2~\033[24;5~\033[17;6~",
         {ext(84), ext(97), ext(88), ext(113), ext(135), ext(138), ext(99)}},
        {"xterm old SS3 modifiers", "\033O5A\033O2P", {ext(141), ext(84)}},
        {"xterm Shift+Tab", "\033[Z", {kShiftTab}},
        {"xterm modifyOtherKeys",
         "\033[27;5;97~\033[27;3;97~\033[27;2;13~\033[27;5;49~",
         {"\x01", ext(30), kEnter, kUnknown}},
        {"xterm CSI u",
         "\033[97;5u\033[64;5u\033[33;3u\033[9;5u\033[74;6u\033[104;5u",
         {"\x01", ext(3), ext(120), ext(148), kEnter, kBackspace}},
        {"xterm focus reports", "\033[I\033[O", {kUnknown, kUnknown}},
        {"xterm application keypad",
         "\033Oq\033Op\033Oy\033OM\033Ok\033Om\033On\033OX",
         {"1", "0", "9", kEnter, "+", "-", ".", "="}},
        {"xterm bracketed paste",
         "\033[200~\033[201~1\033[200~2 q\033[A\r\033[201~x",
         {"1", pasteKey("2 q[A"), "x"}},
        {"xterm paste cut short by the pause", "\033[200~12", {pasteKey("12")}},
        {"xterm X10 mouse, raw bytes", "\033[M \377\2001", {"1"}},
        {"xterm SGR mouse", "\033[<0;10;5M\033[<0;10;5m\033[<64;3;4M", {}},
        {"urxvt mouse", "\033[32;10;5M", {}},
        {"tmux", "\033[1~\033[4~\033OP\033[1;5A", {kHome, kEnd, functionKey(1), ext(141)}},
        {"tmux Ctrl+Up then 1", "\033[1;5A1", {ext(141), "1"}},
        {"linux console F1-F5",
         "\033[[A\033[[B\033[[C\033[[D\033[[E",
         {functionKey(1), functionKey(2), functionKey(3), functionKey(4), functionKey(5)}},
        {"linux console", "\033[1~\033[4~\033[2~\033[G", {kHome, kEnd, kInsert, kCentre}},
        {"rxvt",
         "\033[11~\033[11^\033Oa\033[a\033[7$\033[23~",
         {functionKey(1), ext(94), ext(141), kUp, kHome, kF11}},
        {"rxvt more",
         "\033[7~\033[8~\033[5^\033[2@\033[25~\033[34~\033[24$",
         {kHome, kEnd, ext(132), ext(146), ext(86), ext(93), ext(136)}},
        {"rxvt Alt on sequences", "\033\033[A\033\033OP", {ext(152), ext(104)}},
        {"Alt+keys",
         "\0331\0332\033q\033Q\033!\033?\033\r\033\177\033\t",
         {ext(120), ext(121), ext(16), ext(16), ext(120), ext(53), ext(28), ext(14), ext(165)}},
        {"two Esc presses together, Alt+control, Alt+non-ASCII",
         "\033\033x\033\001\033\xC3\xA9",
         {kEsc, ext(45), kUnknown, kUnknown}},
        {"terminal reports",
         "\033]11;rgb:0000/0000/0000\033\\1\033]0;t\a2\033P1$r0m\033\\\033[?2004;2$y3",
         {"1", "2", "3"}},
        {"control bytes",
         "\177\b\n\r\t\003\000"s,
         {kBackspace, kBackspace, kEnter, kEnter, kTab, "\x03", ext(3)}},
        {"UTF-8",
         "\xC3\xA9"
         "a",
         {"\x82", "a"}},
        {"UTF-8 outside the code page, or a control code there: the character's own text",
         "\xE2\x99\xAA\xE2\x86\x90\xD0\x96\xEA\xB0\x80\xF0\x9F\x98\x80\xCC\x81",
         {"\u266A", "\u2190", "\u0416", "\uAC00", "\U0001F600", "\u0301"}},
        {"UTF-8 C1 controls",
         "\xC2\x80\xC2\x9F"
         "a",
         {"a"}},
        {"invalid UTF-8",
         "\xFF\xC3"
         "A\xED\xA0\x80",
         {"A"}},
        {"8-bit character set",
         "\x82"
         "a",
         {"a"},
         false},
        {"sequence cut by a control byte", "\033[1;5\rx", {kUnknown, kEnter, "x"}},
        {"incomplete at the pause", "\033[1;5", {kUnknown}},
        {"Esc [ at the pause", "\033[", {ext(26)}},
        {"Esc O at the pause", "\033O", {ext(24)}},
        {"Esc at the pause", "\033", {kEsc}},
        {"overlong sequence", "\033["s + std::string(62, '1') + "A", {kUnknown, "A"}},
    };
    for (const Case& c : cases) {
        // Both sides go through describe, so a mismatch prints scan codes and escaped bytes
        // instead of raw control characters.
        EXPECT_EQ(describe(decodeAll(c.input, c.utf8)), describe(c.keys))
            << c.terminal << ": \"" << escaped(c.input) << "\"";
    }
}

// A single Esc may be the key or the first byte of a sequence. Until the pause the decoder must
// leave it in the buffer, taking nothing; only the silence makes it the Esc key.
TEST(DecodeKey, LoneEscWaitsForThePause) {
    const KeyDecoding waiting = decodeFresh("\033", false);
    EXPECT_TRUE(waiting.needMore);
    EXPECT_EQ(waiting.consumed, 0u);
    const KeyDecoding paused = decodeFresh("\033", true);
    EXPECT_FALSE(paused.needMore);
    EXPECT_EQ(paused.consumed, 1u);
    EXPECT_EQ(paused.keyText, key::kEsc);
}

TEST(DecodeKey, SequenceSplitAcrossReadsWaitsForTheRest) {
    // Each of these could still become something longer: a sequence without its final byte, Alt
    // before a sequence, an X10 mouse report with one of its three bytes, a character with two of
    // its three bytes, a paste marker without its tilde. Deciding early would turn the remaining
    // bytes into false keys.
    for (const char* partial :
         {"\033[", "\033[1;5", "\033\033[", "\033[[", "\033[M\x20", "\xE2\x99", "\033[200"}) {
        const KeyDecoding d = decodeFresh(partial, false);
        EXPECT_TRUE(d.needMore) << escaped(partial);
        EXPECT_EQ(d.consumed, 0u) << escaped(partial);
    }
    // A finished sequence needs no pause. Its six bytes are taken and the x stays for the next
    // call.
    const KeyDecoding whole = decodeFresh("\033[1;5Ax", false);
    EXPECT_EQ(whole.consumed, 6u);
    EXPECT_EQ(whole.keyText, ext(141));
}

// A paste as terminals in bracketed paste mode send it: whatever it holds is its text, and
// nothing of it is a key.
TEST(DecodeKey, APasteIsOneKeyHoldingItsText) {
    using key::pasteKey;
    // Worked through for the second row: a carriage return, a newline and the pair of both each
    // become one space, two newlines become two, the tab becomes one, and the breaks at the end
    // vanish, which gives "a b c d  e f". Control bytes are dropped but the printable bytes after
    // them stay, so an arrow key's sequence inside a paste leaves "[A" in the text. A paste with
    // nothing left gives no key at all.
    const std::vector<Case> cases = {
        {"a verse copied over two lines",
         "\033[200~For God so loved\r\nthe world,\033[201~",
         {pasteKey("For God so loved the world,")}},
        {"line breaks and tabs are spaces, those at the end left out",
         "\033[200~a\rb\nc\r\nd\n\ne\tf\r\n\r\n\033[201~",
         {pasteKey("a b c d  e f")}},
        {"Enter, answers, digits and controls are text or nothing",
         "\033[200~y\r1\033[A\003\177\b\0n\033[201~"s,
         {pasteKey("y 1[An")}},
        {"a paste's start inside a paste is text",
         "\033[200~a\033[200~b\033[201~c",
         {pasteKey("a[200~b"), "c"}},
        {"UTF-8 kept whole, C1 controls and bytes that are no character left out",
         "\033[200~\xD0\x96\xC2\x85\xC3\xA9\xFF\xE2\x99z\033[201~",
         {pasteKey("\u0416\u00E9z")}},
        {"without UTF-8, ASCII alone",
         "\033[200~a\x82\xC3\xA9"
         "b\033[201~",
         {pasteKey("ab")},
         false},
        {"an empty paste, or one of line breaks alone, is no key",
         "\033[200~\033[201~\033[200~\r\n\n\033[201~1",
         {"1"}},
        {"Esc pressed just before a paste", "\033\033[200~x\033[201~", {key::kEsc, pasteKey("x")}},
        {"the end of a paste whose start was lost", "\033[201~x", {"x"}},
        {"an end cut short by the pause is text", "\033[200~12\033[20", {pasteKey("12[20")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(decodeAll(c.input, c.utf8)), describe(c.keys))
            << c.terminal << ": \"" << escaped(c.input) << "\"";
    }
}

// The console hands over what has arrived, the line quiet only at the end: a paste split at
// any byte, its end marker and its characters too, is the same one key, and only its end
// gives it.
TEST(DecodeKey, APasteSplitAcrossReadsIsOneKeyAtItsEnd) {
    const std::string whole = "\033[200~ab\xD0\x96\033[Ax\r\n\033[201~y";
    // The end marker is six bytes long, so this is the position just after it: 16 + 6 = 22 of the
    // 23 bytes, with only the y behind.
    const std::size_t endOfPaste = whole.find("\033[201~") + 6;
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        // Paste state and buffer both outlive the first piece: bytes not yet taken wait in the
        // buffer, and text already taken waits in the paste.
        std::optional<PasteInProgress> paste;
        std::string buffer;
        std::vector<std::string> keys;
        for (const std::string& piece : {whole.substr(0, cut), whole.substr(cut)}) {
            buffer += piece;
            for (;;) {
                // The line is never reported quiet, so the end marker alone can close the paste.
                const KeyDecoding d = decodeKey(buffer, false, true, {}, paste);
                if (d.needMore || buffer.empty()) break;
                if (!d.keyText.empty()) keys.push_back(d.keyText);
                buffer.erase(0, d.consumed);
            }
            // The total of 23 bytes is odd, so the two pieces always differ in length and this
            // picks out the first. Cut before position 22, it lacks at least the last byte of the
            // end marker and must give no key yet.
            if (piece.size() == cut && cut < endOfPaste) {
                EXPECT_TRUE(keys.empty()) << cut;
            }
        }
        // The Esc inside the paste and the line break at its end are gone, wherever the cut fell.
        EXPECT_EQ(describe(keys), describe({key::pasteKey("ab\u0416[Ax"), "y"})) << cut;
        EXPECT_FALSE(paste) << cut;
    }
}

TEST(DecodeKey, APasteWithoutItsEndEndsAtThePause) {
    std::optional<PasteInProgress> paste;
    // The start marker is taken at once and opens the paste; from here on the optional carries it
    // from call to call.
    EXPECT_EQ(decodeKey("\033[200~", false, true, {}, paste).consumed, 6u);
    ASSERT_TRUE(paste);
    EXPECT_EQ(decodeKey("a", false, true, {}, paste).consumed, 1u);
    // Nothing more to read: the paste goes on until the pause ends it.
    EXPECT_TRUE(decodeKey("", false, true, {}, paste).needMore);
    // This may be the beginning of the end marker, so nothing is taken. The next call passes an
    // empty input instead, and its result is "a" alone: a call that waits must not have stored the
    // bytes it looked at.
    EXPECT_TRUE(decodeKey("\033[20", false, true, {}, paste).needMore);
    const KeyDecoding ended = decodeKey("", true, true, {}, paste);
    // The one kind of call that gives a key without taking a byte. A caller that skipped decoding
    // on an empty buffer would never get this paste.
    EXPECT_EQ(ended.consumed, 0u);
    EXPECT_EQ(ended.keyText, key::pasteKey("a"));
    EXPECT_FALSE(paste);
    // What comes after it is keys again.
    EXPECT_EQ(decodeKey("y", false, true, {}, paste).keyText, "y");
}

TEST(DecodeKey, APasteHoldsAtMostItsBoundInWholeCharacters) {
    std::string bytes = "\033[200~";
    // Two-byte characters show whether the bound can cut one in half.
    for (int i = 0; i < 40000; ++i) bytes += "\xC3\xA9";  // 80,000 bytes of "é"
    bytes += "a\033[201~";
    const std::vector<std::string> keys = decodeAll(bytes);
    // What goes beyond the bound is dropped rather than made into a second paste or into typed
    // keys, and the end marker is still recognised after it.
    ASSERT_EQ(keys.size(), 1u);
    // The view points into keys[0], which has to outlive it.
    const std::string_view text = key::pastedText(keys[0]);
    EXPECT_EQ(text.size(), kMaxPastedBytes);
    // The last two bytes are a whole "é", so neither half a character nor the "a" sent after the
    // bound was reached got in.
    EXPECT_EQ(text.substr(text.size() - 2), "\xC3\xA9");
}

TEST(DecodeKey, TerminalKeysWinOverBuiltInRules) {
    const std::vector<TerminalKey> keys = {
        {"\033[[A", key::kF12},             // overrides the console's F1
        {"\033[99z", key::functionKey(5)},  // only the description knows it
        {"\033[99z!", key::functionKey(6)},
        {"\177", key::kDelete},  // not an escape sequence: Backspace stays Backspace
    };
    // The first \033[99z is followed by Esc, so the shorter string is the match; the second is
    // followed by an exclamation mark, and the longer string wins over its own beginning.
    EXPECT_EQ(describe(decodeAll("\033[[A\033[99z\033[99z!\177", true, keys)),
              describe({key::kF12, key::functionKey(5), key::functionKey(6), key::kBackspace}));
    // The same bytes without the description are an unknown key, so the two function keys above
    // come from the list alone.
    EXPECT_EQ(describe(decodeAll("\033[99z")), describe({key::kUnknown}));
    // A key that may still grow into a longer one waits, unless the line went quiet.
    EXPECT_TRUE(decodeFresh("\033[99z", false, keys).needMore);
    EXPECT_EQ(decodeFresh("\033[99z", true, keys).keyText, key::functionKey(5));
    // A paste's start marker starts a paste even where a description has a key beginning
    // with it (found by fuzzing the descriptions): its text is never taken for that key.
    const std::vector<TerminalKey> shadowing = {{"\033[200~p", key::kF12}};
    // The bytes up to the p match the described key in full, yet the p comes back as the first
    // letter of the text.
    EXPECT_EQ(describe(decodeAll("\033[200~paste\033[201~", true, shadowing)),
              describe({key::pasteKey("paste")}));
    // Nor does a key string the marker begins with cut it short while it arrives.
    const std::vector<TerminalKey> prefix = {{"\033[", key::kF12}};
    // The described key has matched already, but the 2 could belong to the paste marker, so the
    // decoder has to hold back. With only the two bytes and a pause, the key is given.
    EXPECT_TRUE(decodeFresh("\033[2", false, prefix).needMore);
    EXPECT_EQ(decodeFresh("\033[", true, prefix).keyText, key::kF12);
}

// Any bytes: decoding as they trickle in, one at a time, gives the keys decoding them at once
// gives, so a decision taken before the pause never depends on bytes still to come.
TEST(DecodeKey, RandomBytesKeepTheContract) {
    // Esc and the bracket are repeated to make them likelier picks, so that many inputs come near
    // real sequences. The NUL is added as a char of its own and counts in the string's size.
    const std::string alphabet =
        "\033\033\033[[O;;0125789~$^@<MAPZauqI\r\177\xC3\xA9\xE2\x99\xFF\x80"s + '\0';
    // The second key is the beginning of the built-in Ctrl sequences such as \033[1;5A, so
    // described and built-in keys compete for the same bytes.
    const std::vector<TerminalKey> keys = {{"\033[[A", key::kF1},
                                           {"\033[1;5", key::functionKey(9)}};
    // A fixed seed gives the same rounds in every run with the same library, so a failure can be
    // repeated.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::size_t> length(0, 20);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (int round = 0; round < 20000; ++round) {
        std::string input;
        // n counts pieces, not bytes: a paste marker is one piece of six bytes, so an input can be
        // longer than 20 bytes.
        for (std::size_t n = length(rng); n > 0; --n) {
            // Some rounds have the marks of a paste among their bytes.
            if (round % 4 == 1 && anyByte(rng) < 40)
                input += anyByte(rng) < 128 ? "\033[200~" : "\033[201~";
            else
                input += round % 3 == 0 ? static_cast<char>(anyByte(rng)) : alphabet[pick(rng)];
        }
        const bool utf8 = round % 2 == 0;
        std::string trickled;
        std::string buffer;
        std::optional<PasteInProgress> paste;
        bool broken = false;
        // Takes whatever can be decided now. Before the pause it stops when the decoder asks for
        // more; at the pause it must use up the buffer and close an open paste as well.
        auto drain = [&](bool paused) {
            while ((!buffer.empty() || paste) && !broken) {
                const KeyDecoding d = decodeKey(buffer, paused, utf8, keys, paste);
                // The only proper way to wait: nothing taken and no key given. A request for more
                // that also took bytes or gave a key falls through and counts as broken.
                if (d.needMore && !paused && d.consumed == 0 && d.keyText.empty()) return;
                // Nothing consumed only where a pause ends a paste with nothing left to read.
                if (d.needMore || (d.consumed == 0) != buffer.empty() ||
                    d.consumed > buffer.size() || (buffer.empty() && paste))
                    broken = true;
                const std::string& k = d.keyText;
                // A key that is neither extended, Unicode text nor a paste must be exactly one
                // byte, and not NUL, newline or DEL, because those arrive as the extended key 3,
                // Enter and Backspace.
                if (!k.empty() && !key::isExtended(k) && !key::isUnicodeText(k) &&
                    !key::isPaste(k) &&
                    (k.size() != 1 || k[0] == '\0' || k[0] == '\n' || k[0] == '\177')) {
                    broken = true;
                }
                // The number of bytes taken is recorded along with the key, so steps that give no
                // key have to agree between the two ways of decoding too.
                trickled += describe(d) + " ";
                buffer.erase(0, d.consumed);
            }
        };
        for (char b : input) {
            buffer += b;
            drain(false);
        }
        // The pause comes once, after the last byte, and settles what was still waiting.
        drain(true);
        // Checked before the second decoding, so a breach of the rules is reported as such and not
        // as a difference between the two results.
        ASSERT_FALSE(broken) << "\"" << escaped(input) << "\"";
        std::string atOnce;
        for (const KeyDecoding& d : decodeSteps(input, utf8, keys)) atOnce += describe(d) + " ";
        ASSERT_EQ(trickled, atOnce) << "\"" << escaped(input) << "\"";
    }
}

}  // namespace
}  // namespace vk
