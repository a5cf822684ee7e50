#pragma once
// Controls named, never sent: a text on its way to a terminal, or to a file that may be shown
// on one, carries no character a terminal obeys (ESC starts a sequence that may set the
// window's title, BEL rings, the C1 control U+009B does what ESC [ does). Pure, and without
// utf8proc's data: the controls are a few fixed ranges of code points.
#include <string>
#include <string_view>

namespace vk::unicode {

// The characters unicode::isControl names (C0 controls, DEL, C1 controls, the line and
// paragraph separators), told by their code points alone.
bool isControlCode(char32_t code);

// A control as versekit-pack's check names it: "0x1b" for a C0 control or DEL (a byte of
// the text), "U+009B" for any other.
std::string controlName(char32_t code);

// The text with each control as its name in angle brackets ("E<0x1b>]0;TITLE<0x07>") and
// each byte that is not UTF-8 as U+FFFD, as check says it is shown; a text without either
// comes back as it is. The result is valid UTF-8 without a control.
std::string withControlsNamed(std::string_view text);

}  // namespace vk::unicode
