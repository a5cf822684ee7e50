// Bible module markup is outside input too: what becomes of it on its way to a card must
// never crash, never make the text longer, keep the verse's content a prefix of the entry,
// and leave no tag in the rendered text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/verse_markup.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool isTagStart(std::string_view text, std::size_t at) {
    if (text[at] != '<' || at + 1 >= text.size()) return false;
    const char c = text[at + 1];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == '!' || c == '?';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    check(vk::withoutNotesAndTitles(markup).size() <= markup.size());
    const std::string_view content = vk::verseContent(markup);
    check(markup.substr(0, content.size()) == content);
    check(vk::renderableMarkup(markup).size() <= markup.size());

    const std::string plain = vk::withoutTags(markup);
    check(plain.size() <= markup.size());
    // A tag is gone whole: what is left of "<" starts none that closes.
    for (std::size_t at = 0; at < plain.size(); ++at) {
        if (!isTagStart(plain, at)) continue;
        const std::size_t close = plain.find('>', at);
        check(close == std::string::npos ||
              plain.substr(at + 1, close - at - 1).find('<') != std::string::npos);
    }
    return 0;
}
