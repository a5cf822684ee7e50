// The review schedule fed by any history: the first line is the day to review on
// (YYYY-MM-DD, or else the day of the latest grade), the rest is read as the history file
// by the same reader as due and stats. Traps when a box leaves 1..6, a tally or a day is
// out of place, due picks other cards than the most overdue, or the stats report leaves
// 80 columns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_record.h"
#include "packtool/schedule.h"
#include "platform/cp437.h"
#include "platform/grade_history.h"

namespace {

using namespace vk;
using namespace vk::packtool;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Days in UTC, as the history's times are written; the tool itself uses local days.
std::int64_t utcDay(std::time_t time) {
    return time / 86400 - (time % 86400 < 0);
}

std::size_t characters(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

std::vector<std::string> linesOf(const std::string& text) {
    check(!text.empty() && text.back() == '\n');
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

void checkLeitner(const Leitner& l, std::int64_t today) {
    check(l.box >= 1 && l.box <= kBoxes);
    check(l.correct >= 0 && l.correct <= l.asked);
    check(l.lastDay.has_value() == (l.asked > 0));
    if (!l.lastDay) return;
    check(*l.lastDay <= today);
    check(l.dueDay() == *l.lastDay + intervalDays(l.box));
    check(l.box <= 1 + l.correct);  // each step up is a correct grade
}

void checkDueness(const CardHistory& card, std::int64_t today) {
    for (Direction direction : {Direction::ReferenceToVerse, Direction::VerseToReference}) {
        const Leitner& l = card.in(direction);
        const Dueness d =
            dueOn(card,
                  direction == Direction::ReferenceToVerse ? Directions::ReferenceToVerse
                                                           : Directions::VerseToReference,
                  today);
        const auto dueDay = l.dueDay();
        check(d.due == (!dueDay || *dueDay <= today));
        check(d.overdueDays == (d.due && dueDay ? today - *dueDay : 0));
    }
    const Dueness both = dueOn(card, Directions::Both, today);
    check(both.overdueDays >= 0 && (both.due || both.overdueDays == 0));
    if (!card.everGraded()) check(both.due && both.overdueDays == 0);
}

void checkMostOverdue(const std::vector<Dueness>& cards, std::size_t max) {
    const std::vector<std::size_t> chosen = mostOverdue(cards, max);
    const auto due = static_cast<std::size_t>(
        std::count_if(cards.begin(), cards.end(), [](const Dueness& d) { return d.due; }));
    check(chosen.size() == std::min(max, due));
    check(std::adjacent_find(chosen.begin(), chosen.end(), std::greater_equal<>()) ==
          chosen.end());  // strictly ascending: in pack order, each once
    std::int64_t leastChosen = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i : chosen) {
        check(i < cards.size() && cards[i].due);
        leastChosen = std::min(leastChosen, cards[i].overdueDays);
    }
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i].due && !std::binary_search(chosen.begin(), chosen.end(), i))
            check(cards[i].overdueDays <= leastChosen);
}

void checkChart(const std::vector<GradeEvent>& events, std::int64_t today, bool utf8) {
    const std::vector<std::string> lines = linesOf(dailyChart(events, today, utf8, utcDay));
    check(lines.size() == 31);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        check(line.rfind(dayText(today - 30 + static_cast<std::int64_t>(k)) + "  ", 0) == 0);
    }
    for (const std::string& line : lines) check(characters(line) <= 80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string dateLine(input.substr(0, newline));
    const std::string_view historyBytes =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const HistoryText history = readHistory(historyBytes);

    std::int64_t today = 20000;
    if (const auto day = parseDay(dateLine)) {
        today = *day;
    } else if (!history.events.empty()) {
        today = utcDay(std::max_element(
                           history.events.begin(), history.events.end(),
                           [](const GradeEvent& a, const GradeEvent& b) { return a.time < b.time; })
                           ->time);
    }

    const auto histories = historiesUpTo(history.events, today, utcDay);
    std::size_t counted = 0;
    for (const GradeEvent& e : history.events) counted += utcDay(e.time) <= today;
    std::size_t asked = 0;
    for (const auto& [fingerprint, card] : histories) {
        for (const Leitner& l : card.directions) {
            checkLeitner(l, today);
            asked += static_cast<std::size_t>(l.asked);
        }
        check(card.everGraded());
        checkDueness(card, today);
    }
    check(asked == counted);

    // The cards in a fixed order, one never graded among them, each with a reference of a
    // record's 15 code page 437 bytes as stats shows it.
    std::map<std::uint64_t, std::string> references;
    for (const GradeEvent& e : history.events)
        references.emplace(e.fingerprint,
                           e.reference.substr(0, static_cast<std::size_t>(kReferenceWidth)));
    std::vector<StatsRow> rows;
    std::vector<Dueness> dueness;
    for (const auto& [fingerprint, reference] : references) {
        const auto found = histories.find(fingerprint);
        const CardHistory card = found == histories.end() ? CardHistory{} : found->second;
        rows.push_back({cp437::toUtf8(reference), card});
        dueness.push_back(dueOn(card, Directions::Both, today));
    }
    rows.push_back({"NEVER 1:1", {}});
    dueness.push_back(dueOn({}, Directions::Both, today));
    for (std::size_t max : {std::size_t{1}, std::size_t{2}, dueness.size() / 2, dueness.size(),
                            std::numeric_limits<std::size_t>::max()})
        checkMostOverdue(dueness, max);

    const std::vector<std::string> table = linesOf(statsTable(rows, today));
    check(table.size() == rows.size() + 2);
    for (const std::string& line : table) check(characters(line) <= 80);

    checkChart(history.events, today, true);
    checkChart(history.events, today, false);
    return 0;
}
