#include "review/history_reader.h"

#include <algorithm>
#include <cerrno>

#include "platform/safe_file.h"

namespace vk::review {
namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A grade as it was read, before it is taken in time order: the reference stays in the
// text it came from.
struct ReadGrade {
    std::time_t time;
    std::uint64_t fingerprint;
    std::string_view reference;  // escaped
    std::uint32_t slot;          // the pack path and card number it was graded at
    Direction direction;
    GradeKind kind;
    Grade grade;
};

}  // namespace

std::int64_t LocalDays::operator()(std::time_t time) {
    if (time >= from_ && time < until_) return day_;
    std::tm parts{};
    if (!localtime_r(&time, &parts)) return time / 86400 - (time % 86400 < 0);
    day_ = daysFromCivil(parts.tm_year + 1900LL, static_cast<unsigned>(parts.tm_mon + 1),
                         static_cast<unsigned>(parts.tm_mday));
    // The next midnight is at least this far off, whatever the clocks are moved by at night.
    constexpr std::time_t kLargestShift = 3 * 3600;
    const std::time_t intoDay = parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
    const std::time_t left = 86400 - intoDay - kLargestShift;
    from_ = time;
    until_ = left > 0 ? time + left : time;
    return day_;
}

ReviewHistory ReviewHistory::read(std::string_view text, std::int64_t lastDay, const DayOf& dayOf) {
    ReviewHistory history;
    std::vector<ReadGrade> read;
    read.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // Paths and places are numbered as they first turn up; a run of grades of one pack
    // costs one comparison a line.
    std::unordered_map<std::string_view, std::uint32_t> packNumbers;
    std::string_view lastPack;
    std::uint32_t lastPackNumber = 0;
    std::unordered_map<SlotKey, std::uint32_t, SlotHash> slotNumbers;
    std::vector<SlotKey> slots;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line == "\r" || isHistoryHeader(line)) continue;
        const auto view = viewHistoryLine(line);
        if (!view) {
            history.damagedLines_.push_back(number);
            continue;
        }
        if (read.empty() || view->pack != lastPack) {
            const auto [at, added] =
                packNumbers.try_emplace(view->pack, static_cast<std::uint32_t>(packNumbers.size()));
            lastPack = view->pack;
            lastPackNumber = at->second;
        }
        const SlotKey key{lastPackNumber, view->card};
        const auto [slot, added] =
            slotNumbers.try_emplace(key, static_cast<std::uint32_t>(slots.size()));
        if (added) slots.push_back(key);
        read.push_back({view->time, view->fingerprint, view->reference, slot->second,
                        view->direction, view->kind, view->grade});
    }
    const auto earlier = [](const ReadGrade& a, const ReadGrade& b) { return a.time < b.time; };
    if (!std::is_sorted(read.begin(), read.end(), earlier))
        std::stable_sort(read.begin(), read.end(), earlier);

    struct Last {
        bool graded = false;
        std::uint64_t fingerprint = 0;
        std::string_view reference;
    };
    std::vector<Last> last(slots.size());
    std::uint32_t lineages = 0;
    history.grades_.reserve(read.size());
    for (const ReadGrade& g : read) {
        const std::int64_t day = dayOf(g.time);
        if (day > lastDay) break;  // and so are all after it
        const auto [card, first] = history.cards_.try_emplace(g.fingerprint);
        if (first) {
            // A fingerprint never graded where another was, under the same reference: the
            // card was corrected there, and its grades go on from the old one's.
            const Last& before = last[g.slot];
            if (before.graded && trimmed(before.reference) == trimmed(g.reference))
                card->second = history.cards_.find(before.fingerprint)->second;
            else
                card->second.id = lineages++;
        }
        card->second.history.grade(g.direction, g.kind, g.grade, day);
        last[g.slot] = {true, g.fingerprint, g.reference};
        history.grades_.push_back(
            {g.time, day, g.fingerprint, card->second.id, g.direction, g.kind, g.grade});
    }
    for (const auto& [path, packNumber] : packNumbers)
        history.packs_.emplace(std::string(path), packNumber);
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (last[i].graded)
            history.lastGraded_.emplace(
                slots[i], LastGraded{last[i].fingerprint, std::string(trimmed(last[i].reference))});
    return history;
}

ReviewHistory::Found ReviewHistory::of(std::uint64_t fingerprint, const std::string& packPath,
                                       std::int64_t card, std::string_view reference) const {
    auto found = cards_.find(fingerprint);
    if (found == cards_.end()) {
        const auto pack = packs_.find(escapeHistoryField(packPath));
        if (pack == packs_.end()) return {};
        const auto slot = lastGraded_.find({pack->second, card});
        if (slot == lastGraded_.end() ||
            slot->second.reference != trimmed(escapeHistoryField(trimmed(reference))))
            return {};
        found = cards_.find(slot->second.fingerprint);
    }
    return {found->second.history, found->second.id};
}

HistoryFileRead readHistoryFile(const std::string& path, std::int64_t lastDay, const DayOf& dayOf) {
    std::string text;
    try {
        text = readWholeFile(path);
    } catch (const SystemError& e) {
        if (e.error() != ENOENT) return {std::nullopt, e.what()};
    }
    return {ReviewHistory::read(text, lastDay, dayOf), ""};
}

}  // namespace vk::review
