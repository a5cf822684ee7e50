// Feeds arbitrary bytes to the key decoder the way the terminal backend does: in chunks, sometimes
// with the line gone quiet after one, and traps on any broken promise.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "key_decoding_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<vk::TerminalKey> keys = {
        {"\x1b[[A", vk::key::kF1}, {"\x1b[99z", vk::key::functionKey(5)}, {"\x7f", vk::key::kF12}};
    // The first byte chooses the character set and the chunk lengths.
    const bool utf8 = (data[0] & 1) != 0;
    const std::size_t chunkLength = 1 + (data[0] >> 1) % 16;
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    vk::fuzz::decodeInChunks(all, utf8, chunkLength, keys);
    return 0;
}
