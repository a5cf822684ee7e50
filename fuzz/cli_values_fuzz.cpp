// The values of versekit-pack's command line as typed: counts and card numbers
// (parseCount) and dates (parseDay). Traps when anything but digits from 1 is taken as a
// count, a count reads as another number than it says (or than the largest, past it), or
// a date taken does not write back as the same text.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "packtool/cli_values.h"
#include "packtool/schedule.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool digitsAlone = !text.empty();
    for (char c : text) digitsAlone = digitsAlone && c >= '0' && c <= '9';
    const std::size_t first = text.find_first_not_of('0');
    const bool counts = digitsAlone && first != std::string::npos;

    const auto count = vk::packtool::parseCount(text);
    check(count.has_value() == counts);
    if (count) {
        check(count->digits == text.substr(first));
        check(count->value >= 1);
        const std::string largest = std::to_string(std::numeric_limits<std::size_t>::max());
        const bool past = count->digits.size() > largest.size() ||
                          (count->digits.size() == largest.size() && count->digits > largest);
        check(std::to_string(count->value) == (past ? largest : count->digits));
    }

    if (const auto day = vk::packtool::parseDay(text)) check(vk::packtool::dayText(*day) == text);
    return 0;
}
