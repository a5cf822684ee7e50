// Linked into every fuzz target: the text rules reach utf8proc as the programs' own do. It is
// handed over before libFuzzer's main runs, since three targets have an initialiser of their
// own.
#include "platform/utf8proc_library.h"

namespace {

[[maybe_unused]] const bool kUtf8procSetUp =
    (vk::unicode::setUtf8procLoader(vk::utf8procLibrary), true);

}  // namespace
