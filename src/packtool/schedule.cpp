#include "packtool/schedule.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string_view>

#include "packtool/formats/output.h"
#include "records/card_text.h"
#include "text/unicode_text.h"

namespace vk::packtool {
namespace {

// The share in whole percent, rounded to the nearest (8 of 9 is 89).
std::size_t percentOf(std::size_t part, std::size_t whole) {
    return (200 * part + whole) / (2 * whole);
}

using review::kDirections;

struct DayTally {
    int graded = 0;
    int correct = 0;
};

// Columns of a terminal, not characters or the bytes of UTF-8: a Korean or Chinese
// reference takes two for each of its characters.
std::size_t columns(std::string_view text) {
    return static_cast<std::size_t>(unicode::columnWidth(text));
}

std::string padded(std::string_view text, std::size_t width) {
    return fillToColumns(text, static_cast<int>(width));
}

std::string rightAligned(const std::string& text, std::size_t width) {
    const std::size_t length = columns(text);
    return length < width ? std::string(width - length, ' ') + text : text;
}

std::string number(std::size_t n, std::size_t width) {
    return rightAligned(std::to_string(n), width);
}

// At most `width` columns: a longer name keeps its end, where the file name is, by whole
// characters.
std::string fitted(const std::string& name, std::size_t width) {
    if (columns(name) <= width) return name;
    const std::vector<unicode::DisplayUnit> units = unicode::displayUnits(name);
    std::size_t start = name.size();
    std::size_t kept = 0;
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        kept += static_cast<std::size_t>(unit->width);
        if (kept > width - 3) break;
        start = unit->offset;
    }
    return "..." + name.substr(start);
}

std::string tally(const Leitner& l) {
    return std::to_string(l.asked) + "/" + std::to_string(l.correct);
}

const char* directionName(Direction d) {
    return d == Direction::ReferenceToVerse ? "ref to verse" : "verse to ref";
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
            if (!l.graded()) continue;
            last = std::max(last.value_or(*l.lastDay), *l.lastDay);
            next = std::min(next.value_or(*l.dueDay()), *l.dueDay());
        }
        std::string nextText = "new";
        if (next) nextText = *next <= today ? "now" : dayText(*next);
        // A damaged reference, wider than the 15 columns of a sound one, is cut to them.
        out += padded(formats::cutToColumns(row.reference, 15), 16) + padded(tally(forward), 11) +
               padded(tally(backward), 11) +
               padded(std::to_string(forward.box) + "/" + std::to_string(backward.box), 6) +
               padded(last ? dayText(*last) : "-", 12) + nextText + "\n";
    }
    out += "(asked/correct in each direction; BOX: reference to verse/verse to reference)\n";
    return out;
}

std::string statsSummary(const std::vector<CardHistory>& cards, const std::vector<PackCards>& packs,
                         std::int64_t today, std::size_t newPerDay) {
    // Per direction: due today, due tomorrow, due in the next 7 days, cards in each box.
    struct Counts {
        std::size_t today = 0, tomorrow = 0, week = 0;
        std::array<std::size_t, kBoxes> boxes{};
    };
    std::array<Counts, 2> counts{};
    std::size_t never = 0;
    for (const CardHistory& card : cards) {
        if (!card.everGraded()) {
            ++never;
            continue;
        }
        for (Direction d : kDirections) {
            Counts& c = counts[static_cast<int>(d)];
            const Leitner& l = card.in(d);
            // A direction never graded: from the day after the card's first grade.
            const std::int64_t due = *review::dueDayIn(card, d);
            c.today += due <= today;
            c.tomorrow += due == today + 1;
            c.week += due > today && due <= today + 7;
            if (l.graded()) ++c.boxes[static_cast<std::size_t>(l.box - 1)];
        }
    }
    const std::size_t begun = review::begunOn(cards, today);
    const std::size_t newToday = std::min(review::newCardsLeft(newPerDay, begun), never);

    std::string out = "As on " + dayText(today) + ": " + std::to_string(cards.size()) +
                      (cards.size() == 1 ? " card" : " cards") + " in " +
                      std::to_string(packs.size()) + (packs.size() == 1 ? " pack" : " packs") +
                      "\n\n";
    out += padded("DUE", 16) + "   TODAY  TOMORROW  NEXT 7 DAYS\n";
    for (Direction d : kDirections) {
        const Counts& c = counts[static_cast<int>(d)];
        out += padded(directionName(d), 16) + number(c.today, 8) + number(c.tomorrow, 10) +
               number(c.week, 13) + "\n";
    }
    const std::string perDay = newPerDay == std::numeric_limits<std::size_t>::max()
                                   ? "no daily limit"
                                   : std::to_string(newPerDay) + " a day";
    out += "New cards: " + std::to_string(never) + " never graded, " + std::to_string(newToday) +
           " of them to begin today (" + perDay + ", " + std::to_string(begun) +
           " begun today)\n\n";
    out += padded("BOX", 16);
    for (int box = 1; box <= kBoxes; ++box) out += number(static_cast<std::size_t>(box), 8);
    out += "\n";
    for (Direction d : kDirections) {
        out += padded(directionName(d), 16);
        for (std::size_t n : counts[static_cast<int>(d)].boxes) out += number(n, 8);
        out += "\n";
    }
    out.append("\n").append(padded("PACK", 34)).append("  CARDS    NEW    DUE  ASKED CORRECT\n");
    for (const PackCards& pack : packs) {
        std::size_t fresh = 0, due = 0, asked = 0, correct = 0;
        for (std::size_t i : pack.cards) {
            const CardHistory& card = cards[i];
            if (!card.everGraded()) {
                ++fresh;
                continue;
            }
            due += std::any_of(kDirections.begin(), kDirections.end(),
                               [&](Direction d) { return review::dueIn(card, d, today).due; });
            for (const Leitner& l : card.directions) {
                asked += static_cast<std::size_t>(l.asked);
                correct += static_cast<std::size_t>(l.correct);
            }
        }
        const std::string share = asked ? std::to_string(percentOf(correct, asked)) + "%" : "-";
        out += padded(fitted(pack.name, 34), 34) + number(pack.cards.size(), 7) + number(fresh, 7) +
               number(due, 7) + number(asked, 7) + rightAligned(share, 8) + "\n";
    }
    return out;
}

std::string dailyChart(const std::vector<GradeMark>& grades, const std::vector<bool>& counted,
                       std::int64_t today, bool utf8) {
    constexpr int kDays = review::kRecentDays;  // the days the history keeps grades of
    constexpr int kBarWidth = 50;  // 10 for the date, 2 spaces, the bar, 10 for the figures
    std::array<DayTally, kDays> days{};
    for (const GradeMark& g : grades) {
        if (g.day > today || g.day <= today - kDays) continue;
        if (g.lineage >= counted.size() || !counted[g.lineage]) continue;
        DayTally& t = days[static_cast<std::size_t>(today - g.day)];
        ++t.graded;
        t.correct += g.grade == Grade::Correct;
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
                          static_cast<int>(percentOf(static_cast<std::size_t>(t.correct),
                                                     static_cast<std::size_t>(t.graded))));
        out += dayText(today - back) + "  " + bar + figures + "\n";
    }
    return out;
}

}  // namespace vk::packtool
