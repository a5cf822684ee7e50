#pragma once
// utf8proc opened at run time, the first time a text outside ASCII needs its character data:
// a classic run never maps it. Every program hands it to the text rules at start:
// unicode::setUtf8procLoader(vk::utf8procLibrary).
#include "text/utf8proc_calls.h"

namespace vk {

// The bound functions of libutf8proc.so.2, opened on the first call and kept; throws a
// std::runtime_error that names the library when it cannot be opened or lacks a function.
const unicode::Utf8procCalls& utf8procLibrary();

}  // namespace vk
