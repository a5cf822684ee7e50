// Bible module markup is outside input too: removing notes and titles must never crash,
// and never make the text longer than one space per removed element.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/verse_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    const std::string out = vk::withoutNotesAndTitles(markup);
    if (out.size() > markup.size()) __builtin_trap();
    return 0;
}
