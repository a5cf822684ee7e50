/*
 * Binds four functions of the library into one table of calls on first use and hands out that same
 * table from then on.
 */
#include "platform/utf8proc_library.h"

#include <stdexcept>
#include <string>

#include "platform/shared_library.h"

namespace vk {

namespace {

constexpr const char* kSoname = "libutf8proc.so.2";

unicode::Utf8procCalls bound() {
    // Kept until the program ends: its tables are read as long as Unicode text is.
    static const SharedLibrary library(kSoname);
    if (!library.loaded())
        throw std::runtime_error(std::string("Unicode text needs ") + kSoname + ": " +
                                 library.error());
    unicode::Utf8procCalls calls;
    // The chain stops at the first function that cannot be bound.
    const bool all = library.bind(calls.getProperty, "utf8proc_get_property") &&
                     library.bind(calls.map, "utf8proc_map") &&
                     library.bind(calls.graphemeBreak, "utf8proc_grapheme_break_stateful") &&
                     library.bind(calls.toUpper, "utf8proc_toupper");
    if (!all) throw std::runtime_error(std::string(kSoname) + " lacks a function it should have");
    return calls;
}

}  // namespace

const unicode::Utf8procCalls& utf8procLibrary() {
    // When bound throws, this stays unset and the next call runs it again. The library object is
    // already made by then, so a failed open is reported again, not retried.
    static const unicode::Utf8procCalls calls = bound();
    return calls;
}

}  // namespace vk
