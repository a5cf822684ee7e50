#pragma once
// The functions of utf8proc that the Unicode text rules call, reached through a table bound at
// run time: the library is loaded the first time a text outside ASCII needs its character data,
// so that a classic run never maps it. Only this header and text/unicode_text.cpp include
// utf8proc's header, for its types; platform/utf8proc_library.h opens the library.
#include <utf8proc.h>

namespace vk::unicode {

struct Utf8procCalls {
    decltype(&utf8proc_get_property) getProperty = nullptr;
    decltype(&utf8proc_map) map = nullptr;
    decltype(&utf8proc_grapheme_break_stateful) graphemeBreak = nullptr;
    decltype(&utf8proc_toupper) toUpper = nullptr;
};

// Gives the bound functions, loading the library on the first call; throws when it cannot.
using Utf8procLoader = const Utf8procCalls& (*)();

// Said once at start by every program (and test program) that reads Unicode text, before
// any of it is read.
void setUtf8procLoader(Utf8procLoader loader);

}  // namespace vk::unicode
