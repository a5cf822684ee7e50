#pragma once
// The numbers typed on versekit-pack's command line, read strictly: a mistyped value is a
// usage error, never a wrapped or half-read number. Dates are parseDay (schedule.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vk::packtool {

// A count or a card number: a whole number from 1 in decimal digits alone (no sign, blank,
// point or exponent). One too large for std::size_t is more than any pack holds, so it
// reads as the largest std::size_t: a --size that makes one part, a --max that leaves
// every due card in, a card number no pack has.
struct Count {
    std::size_t value = 0;
    std::string digits;  // as typed without leading zeros, however many: what messages show
};
std::optional<Count> parseCount(std::string_view text);

}  // namespace vk::packtool
