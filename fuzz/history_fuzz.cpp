// The grade history as versekit-pack reads it: any bytes. Every grade read writes back to
// a line that reads as the same grade, and a damaged line is never taken for one.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/grade_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vk::HistoryText history = vk::readHistory(text);
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (history.events.size() + history.damagedLines.size() > lines + 1) std::abort();
    for (const vk::GradeEvent& event : history.events) {
        const std::string line = vk::historyLine(event);
        if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) std::abort();
        const auto again = vk::parseHistoryLine(std::string_view(line).substr(0, line.size() - 1));
        if (!again || !(*again == event)) std::abort();
    }
    return 0;
}
