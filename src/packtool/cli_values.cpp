/*
 * Reads a typed count in two passes: the first refuses empty text and anything but digits, the
 * second drops leading zeros and builds the value, stopping at the largest std::size_t.
 */
#include "packtool/cli_values.h"

#include <limits>

namespace vk::packtool {

std::optional<Count> parseCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos) return std::nullopt;  // zero
    Count count{0, std::string(text.substr(first))};
    constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
    for (char c : count.digits) {
        const auto digit = static_cast<std::size_t>(c - '0');
        // Tested before multiplying, so nothing wraps: were the largest value 255, 25 followed by
        // 6 would compare with (255 - 6) / 10 = 24 and saturate, while 25 followed by 5 would
        // pass.
        if (count.value > (kLargest - digit) / 10) {
            count.value = kLargest;
            break;
        }
        count.value = count.value * 10 + digit;
    }
    return count;
}

}  // namespace vk::packtool
