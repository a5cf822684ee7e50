#include "packtool/schedule.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace vk::packtool {

void Leitner::grade(GradeKind kind, Grade given, std::int64_t day) {
    // Never in the history; were one there, it would count for nothing, as in the drill.
    if (given == Grade::InstantReview) return;
    const bool wasCorrect = given == Grade::Correct;
    ++asked;
    if (wasCorrect) ++correct;
    if (!wasCorrect)
        box = 1;
    else if (kind == GradeKind::Drill)
        box = std::min(box + 1, kBoxes);
    lastDay = day;
}

std::optional<std::int64_t> Leitner::dueDay() const {
    if (!lastDay) return std::nullopt;
    return *lastDay + intervalDays(box);
}

Dueness dueOn(const CardHistory& card, Directions directions, std::int64_t today) {
    auto inOne = [today](const Leitner& l) {
        const auto due = l.dueDay();
        if (!due) return Dueness{true, 0};
        return *due <= today ? Dueness{true, today - *due} : Dueness{};
    };
    if (directions == Directions::ReferenceToVerse)
        return inOne(card.in(Direction::ReferenceToVerse));
    if (directions == Directions::VerseToReference)
        return inOne(card.in(Direction::VerseToReference));
    if (!card.everGraded()) return {true, 0};
    Dueness result;
    for (const Leitner& l : card.directions) {
        if (!l.lastDay) continue;  // a direction never drilled does not make the card due
        const Dueness d = inOne(l);
        if (d.due) result = {true, std::max(result.overdueDays, d.overdueDays)};
    }
    return result;
}

std::vector<std::size_t> mostOverdue(const std::vector<Dueness>& cards, std::size_t max) {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i].due) due.push_back(i);
    if (due.size() <= max) return due;
    std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return cards[a].overdueDays > cards[b].overdueDays;
    });
    due.resize(max);
    std::sort(due.begin(), due.end());
    return due;
}

std::optional<std::int64_t> parseDay(const std::string& text) {
    const auto time = parseUtcTimestamp(text + "T00:00:00Z");
    if (!time) return std::nullopt;
    return *time / 86400;
}

std::string dayText(std::int64_t day) {
    const CivilDate date = civilFromDays(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year),
                  date.month, date.day);
    return text;
}

namespace {

struct DayTally {
    int graded = 0;
    int correct = 0;
};

std::string padded(std::string text, std::size_t width) {
    // Widths count characters, not the bytes of UTF-8.
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    if (characters < width) text.append(width - characters, ' ');
    return text;
}

std::string tally(const Leitner& l) {
    return std::to_string(l.asked) + "/" + std::to_string(l.correct);
}

}  // namespace

std::string statsTable(const std::vector<StatsRow>& rows, std::int64_t today) {
    std::string out = padded("REFERENCE", 16) + padded("REF>VERSE", 11) + padded("VERSE>REF", 11) +
                      padded("BOX", 6) + padded("LAST ASKED", 12) + "NEXT DUE\n";
    for (const StatsRow& row : rows) {
        const Leitner& forward = row.history.in(Direction::ReferenceToVerse);
        const Leitner& backward = row.history.in(Direction::VerseToReference);
        std::optional<std::int64_t> last, next;
        for (const Leitner& l : row.history.directions) {
            if (!l.lastDay) continue;
            last = std::max(last.value_or(*l.lastDay), *l.lastDay);
            next = std::min(next.value_or(*l.dueDay()), *l.dueDay());
        }
        std::string nextText = "new";
        if (next) nextText = *next <= today ? "now" : dayText(*next);
        out += padded(row.reference, 16) + padded(tally(forward), 11) +
               padded(tally(backward), 11) +
               padded(std::to_string(forward.box) + "/" + std::to_string(backward.box), 6) +
               padded(last ? dayText(*last) : "-", 12) + nextText + "\n";
    }
    out += "(asked/correct in each direction; BOX: reference to verse/verse to reference)\n";
    return out;
}

std::string dailyChart(const std::vector<GradeEvent>& events, std::int64_t today, bool utf8,
                       const std::function<std::int64_t(std::time_t)>& dayOf) {
    constexpr int kDays = 30;
    constexpr int kBarWidth = 50;  // 10 for the date, 2 spaces, the bar, 10 for the figures
    std::array<DayTally, kDays> days{};
    for (const GradeEvent& e : events) {
        const std::int64_t day = dayOf(e.time);
        if (day > today || day <= today - kDays) continue;
        DayTally& t = days[static_cast<std::size_t>(today - day)];
        ++t.graded;
        t.correct += e.grade == Grade::Correct;
    }
    const int most = std::max_element(days.begin(), days.end(), [](auto& a, auto& b) {
                         return a.graded < b.graded;
                     })->graded;
    const std::string full = utf8 ? "\u2588" : "#";
    const std::string light = utf8 ? "\u2591" : ".";
    std::string out =
        "Grades given in the last 30 days (" + full + " correct, " + light + " missed):\n";
    for (int back = kDays - 1; back >= 0; --back) {
        const DayTally& t = days[static_cast<std::size_t>(back)];
        const int width = most ? (t.graded * kBarWidth + most - 1) / most : 0;
        const int correctWidth = t.graded ? width * t.correct / t.graded : 0;
        std::string bar;
        for (int i = 0; i < width; ++i) bar += i < correctWidth ? full : light;
        char figures[32] = "";
        if (t.graded)
            std::snprintf(figures, sizeof figures, " %4d %3d%%", t.graded,
                          100 * t.correct / t.graded);
        out += dayText(today - back) + "  " + bar + figures + "\n";
    }
    return out;
}

}  // namespace vk::packtool
