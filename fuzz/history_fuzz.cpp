// The grade history as the programs read it: any bytes. Every grade read writes back to
// a line that reads as the same grade, a damaged line is never taken for one, and the
// reader in place agrees with the one that copies, line by line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/grade_history.h"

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
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const auto view = vk::viewHistoryLine(line);
        const auto event = vk::parseHistoryLine(line);
        if (view.has_value() != event.has_value()) std::abort();
        if (!view) continue;
        if (vk::unescapeHistoryField(view->pack) != event->pack ||
            vk::unescapeHistoryField(view->reference) != event->reference ||
            vk::escapeHistoryField(event->pack) != view->pack || view->time != event->time ||
            view->fingerprint != event->fingerprint || view->card != event->card)
            std::abort();
    }
    return 0;
}
