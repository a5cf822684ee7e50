/*
 * Lays out the state of the cards as plain text for a terminal: a table by card, a summary by
 * direction and pack, and charts of past grades and expected reviews. Each public function builds
 * one string from what it is given and keeps nothing between calls; `today` is passed in as a day
 * number. The Schedule decides whether tables show Leitner boxes or the recall and stability of
 * FSRS. Small helpers turn figures into text and pad them by terminal columns, so a change of
 * width in a row needs the same change in its heading.
 */
#include "packtool/schedule.h"

#include <algorithm>
#include <array>
#include <cmath>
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
    // Integer form of 100 * part / whole + 1/2, halves going up: 8 of 9 is 1609 / 18 = 89, 1 of 8
    // is 208 / 16 = 13. `whole` must not be 0; the callers test for it.
    return (200 * part + whole) / (2 * whole);
}

using review::kDirections;
namespace fsrs = review::fsrs;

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

// A text wider than its column is given back whole and pushes the rest of the row to the right.
// The comparison also keeps the unsigned difference from wrapping.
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
    // Past this line the name is wider than `width`, which must be at least 3 for the subtraction
    // below not to wrap.
    if (columns(name) <= width) return name;
    const std::vector<unicode::DisplayUnit> units = unicode::displayUnits(name);
    std::size_t start = name.size();
    std::size_t kept = 0;
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        kept += static_cast<std::size_t>(unit->width);
        // The dots take 3 columns, so at 34 there is room for 31. A character two columns wide
        // that would fill the 31st and 32nd is left out, and the result is 33 wide.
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

// A stability in days as the tables show it: a decimal below 100 days, whole days above.
std::string stabilityText(double days) {
    char text[32];
    // From 99.95 on one decimal would round up to "100.0"; the limit makes it "100", and 99.9
    // stays "99.9".
    if (days < 99.95)
        std::snprintf(text, sizeof text, "%.1f", days);
    else
        std::snprintf(text, sizeof text, "%.0f", days);
    return text;
}

// Takes a share from 0 to 1: 0.876 gives 87.6 + 0.5, rounded down to "88%".
std::string percentText(double share) {
    return std::to_string(static_cast<int>(std::floor(share * 100 + 0.5))) + "%";
}

// The last day asked and the next due day of a card, in either direction.
struct CardDays {
    // Both stay empty for a card with no grade in either direction.
    std::optional<std::int64_t> last, next;
};
CardDays daysOf(const CardHistory& card, const Schedule& schedule) {
    CardDays days;
    for (Direction d : kDirections) {
        const Leitner& l = card.in(d);
        // A direction not yet graded may have a due day too, but it is left out here: the table
        // shows the next day of the directions already asked.
        if (!l.graded()) continue;
        // value_or falls back on the direction's own day, so the first graded direction is
        // compared with itself and sets the value.
        days.last = std::max(days.last.value_or(*l.lastDay), *l.lastDay);
        const std::int64_t due = *review::dueDayIn(card, d, schedule);
        days.next = std::min(days.next.value_or(due), due);
    }
    return days;
}

// "new" for a card never graded, "now" for one due today or overdue, otherwise the date.
std::string nextText(const CardDays& days, std::int64_t today) {
    if (!days.next) return "new";
    return *days.next <= today ? "now" : dayText(*days.next);
}

// Under FSRS: each direction's tally, predicted recall today and stability.
std::string memoryTable(const std::vector<StatsRow>& rows, std::int64_t today,
                        const Schedule& schedule) {
    constexpr std::size_t kBlock = 20;  // a direction's three columns
    std::string out = padded("REFERENCE", 16) + padded("REF>VERSE", kBlock) +
                      padded("VERSE>REF", kBlock) + padded("LAST ASKED", 12) + "NEXT DUE\n";
    const std::string block = "ASKED  RECALL  DAYS  ";
    out += std::string(16, ' ') + padded(block, kBlock) + block.substr(0, block.size() - 2) + "\n";
    for (const StatsRow& row : rows) {
        std::string line = padded(formats::cutToColumns(row.reference, 15), 16);
        for (Direction d : kDirections) {
            const Leitner& l = row.history.in(d);
            const fsrs::CardMemory& memory = row.history.memoryIn(d);
            // Recall and stability are read only where there is both a grade and a memory behind
            // it; elsewhere a "-" keeps the columns in place.
            const bool known = l.graded() && memory.reviewed();
            line +=
                padded(tally(l), 6) +
                rightAligned(known ? percentText(memory.recallOn(schedule.model, today)) : "-", 6) +
                rightAligned(known ? stabilityText(memory.state().stability) : "-", 6) + "  ";
        }
        const CardDays days = daysOf(row.history, schedule);
        line += padded(days.last ? dayText(*days.last) : "-", 12) + nextText(days, today);
        out += line + "\n";
    }
    out += "(asked/correct, predicted recall today and stability in days, in each direction)\n";
    return out;
}

}  // namespace

std::string statsTable(const std::vector<StatsRow>& rows, std::int64_t today,
                       const Schedule& schedule) {
    // Boxes mean nothing to the FSRS table, which has its own columns, so the choice is made once,
    // before any heading is written.
    if (schedule.fsrs()) return memoryTable(rows, today, schedule);
    std::string out = padded("REFERENCE", 16) + padded("REF>VERSE", 11) + padded("VERSE>REF", 11) +
                      padded("BOX", 6) + padded("LAST ASKED", 12) + "NEXT DUE\n";
    for (const StatsRow& row : rows) {
        const Leitner& forward = row.history.in(Direction::ReferenceToVerse);
        const Leitner& backward = row.history.in(Direction::VerseToReference);
        const CardDays days = daysOf(row.history, schedule);
        // A damaged reference, wider than the 15 columns of a sound one, is cut to them.
        out += padded(formats::cutToColumns(row.reference, 15), 16) + padded(tally(forward), 11) +
               padded(tally(backward), 11) +
               padded(std::to_string(forward.box) + "/" + std::to_string(backward.box), 6) +
               padded(days.last ? dayText(*days.last) : "-", 12) + nextText(days, today) + "\n";
    }
    out += "(asked/correct in each direction; BOX: reference to verse/verse to reference)\n";
    return out;
}

// One pass over `cards` fills the counts by direction, from which the upper tables are written;
// the pack table then goes through the cards again. PackCards holds indexes into `cards`, which
// must be in range. A card listed in two packs counts in both of their rows but once in the
// figures above.
std::string statsSummary(const std::vector<CardHistory>& cards, const std::vector<PackCards>& packs,
                         std::int64_t today, std::size_t newPerDay, const Schedule& schedule,
                         const std::string& scheduleNote) {
    // Per direction: due today, due tomorrow, due in the next 7 days, cards in each box; under
    // FSRS the predicted recall today and the stability of each direction graded.
    struct Counts {
        std::size_t today = 0, tomorrow = 0, week = 0;
        std::array<std::size_t, kBoxes> boxes{};
        // A sum, divided at the end by the size of `stability`; the two must be added to together.
        double recall = 0;
        std::vector<double> stability;
    };
    // Indexed by the value of Direction, so its two values must be 0 and 1.
    std::array<Counts, 2> counts{};
    std::size_t never = 0;
    for (const CardHistory& card : cards) {
        // Leaves the loop before the due days are asked for: the dereference below relies on a
        // card with at least one grade.
        if (!card.everGraded()) {
            ++never;
            continue;
        }
        for (Direction d : kDirections) {
            Counts& c = counts[static_cast<int>(d)];
            const Leitner& l = card.in(d);
            // A direction never graded: from the day after the card's first grade.
            const std::int64_t due = *review::dueDayIn(card, d, schedule);
            // The comparisons add 0 or 1. An overdue direction counts as today's; one due tomorrow
            // counts under TOMORROW and again in the next 7 days, which run from today + 1 to
            // today + 7.
            c.today += due <= today;
            c.tomorrow += due == today + 1;
            c.week += due > today && due <= today + 7;
            // Boxes are numbered from 1, the array from 0. Directions without a grade are in no
            // box of this table.
            if (l.graded()) ++c.boxes[static_cast<std::size_t>(l.box - 1)];
            if (const fsrs::CardMemory& memory = card.memoryIn(d);
                l.graded() && memory.reviewed()) {
                c.recall += memory.recallOn(schedule.model, today);
                c.stability.push_back(memory.state().stability);
            }
        }
    }
    const std::size_t begun = review::begunOn(cards, today);
    // Never more than there are cards to begin: with 10 left for today and 3 cards never graded,
    // the line says 3.
    const std::size_t newToday = std::min(review::newCardsLeft(newPerDay, begun), never);

    std::string out = "As on " + dayText(today) + ": " + std::to_string(cards.size()) +
                      (cards.size() == 1 ? " card" : " cards") + " in " +
                      std::to_string(packs.size()) + (packs.size() == 1 ? " pack" : " packs") +
                      "\n" + scheduleNote + "\n\n";
    out += padded("DUE", 16) + "   TODAY  TOMORROW  NEXT 7 DAYS\n";
    for (Direction d : kDirections) {
        const Counts& c = counts[static_cast<int>(d)];
        out += padded(directionName(d), 16) + number(c.today, 8) + number(c.tomorrow, 10) +
               number(c.week, 13) + "\n";
    }
    // The largest size_t stands for "no limit" and must not be printed as a number.
    const std::string perDay = newPerDay == std::numeric_limits<std::size_t>::max()
                                   ? "no daily limit"
                                   : std::to_string(newPerDay) + " a day";
    out += "New cards: " + std::to_string(never) + " never graded, " + std::to_string(newToday) +
           " of them to begin today (" + perDay + ", " + std::to_string(begun) +
           " begun today)\n\n";
    if (schedule.fsrs()) {
        out += padded("MEMORY", 16) + "  GRADED  RECALL TODAY  STABILITY (MEDIAN)\n";
        for (Direction d : kDirections) {
            // Not const, because finding the median reorders the values.
            Counts& c = counts[static_cast<int>(d)];
            const std::size_t graded = c.stability.size();
            std::string recall = "-", stability = "-";
            // Without this test an empty list would mean a division by zero and a median read past
            // the end.
            if (graded > 0) {
                recall = percentText(c.recall / static_cast<double>(graded));
                // The upper of the two middle values when their number is even: index 2 of 4,
                // index 2 of 5. nth_element puts just that one in its place, which is cheaper than
                // a full sort.
                const auto middle = c.stability.begin() + static_cast<std::ptrdiff_t>(graded / 2);
                std::nth_element(c.stability.begin(), middle, c.stability.end());
                stability = stabilityText(*middle) + " days";
            }
            out += padded(directionName(d), 16) + number(graded, 8) + rightAligned(recall, 14) +
                   rightAligned(stability, 20) + "\n";
        }
    } else {
        out += padded("BOX", 16);
        // Both loops run from box 1 up, 8 columns for each, so the numbers of the heading stand
        // over their counts.
        for (int box = 1; box <= kBoxes; ++box) out += number(static_cast<std::size_t>(box), 8);
        out += "\n";
        for (Direction d : kDirections) {
            out += padded(directionName(d), 16);
            for (std::size_t n : counts[static_cast<int>(d)].boxes) out += number(n, 8);
            out += "\n";
        }
    }
    // The widths match those of the rows below: 34 for the name, 7 for each of four figures and 8
    // for the share, 70 in all.
    out.append("\n").append(padded("PACK", 34)).append("  CARDS    NEW    DUE  ASKED CORRECT\n");
    for (const PackCards& pack : packs) {
        std::size_t fresh = 0, due = 0, asked = 0, correct = 0;
        for (std::size_t i : pack.cards) {
            const CardHistory& card = cards[i];
            if (!card.everGraded()) {
                ++fresh;
                continue;
            }
            // Counts cards, not directions: a card due both ways adds 1 here but 2 to the DUE
            // table above.
            due += std::any_of(kDirections.begin(), kDirections.end(), [&](Direction d) {
                return review::dueIn(card, d, today, schedule).due;
            });
            for (const Leitner& l : card.directions) {
                asked += static_cast<std::size_t>(l.asked);
                correct += static_cast<std::size_t>(l.correct);
            }
        }
        // A pack with nothing asked shows "-", which also keeps a zero from percentOf.
        const std::string share = asked ? std::to_string(percentOf(correct, asked)) + "%" : "-";
        out += padded(fitted(pack.name, 34), 34) + number(pack.cards.size(), 7) + number(fresh, 7) +
               number(due, 7) + number(asked, 7) + rightAligned(share, 8) + "\n";
    }
    return out;
}

// Counts the grades of each recent day and draws one bar a day, scaled to the busiest. `counted`
// says, by lineage, whose grades take part.
std::string dailyChart(const std::vector<GradeMark>& grades, const std::vector<bool>& counted,
                       std::int64_t today, bool utf8) {
    constexpr int kDays = review::kRecentDays;  // the days the history keeps grades of
    constexpr int kBarWidth = 50;  // 10 for the date, 2 spaces, the bar, 10 for the figures
    std::array<DayTally, kDays> days{};
    for (const GradeMark& g : grades) {
        // Lets through today and the kDays - 1 days before it, which keeps the index below within
        // the array; 0 is today.
        if (g.day > today || g.day <= today - kDays) continue;
        // The size is tested first, so a lineage beyond the end of `counted` is passed over like
        // one that is not counted.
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
    // Oldest day first, so that today is the bottom row.
    for (int back = kDays - 1; back >= 0; --back) {
        const DayTally& t = days[static_cast<std::size_t>(back)];
        // Rounded up, so a day with any grade has a bar: with 200 as the most, 1 grade gives (50 +
        // 199) / 200 = 1 and 200 give the full 50. `most` is 0 when no day has a grade.
        const int width = most ? (t.graded * kBarWidth + most - 1) / most : 0;
        // Rounded down, so a single miss still shows: 199 right of 200 fill 49 of 50 places.
        const int correctWidth = t.graded ? width * t.correct / t.graded : 0;
        std::string bar;
        // Added one at a time, since a block character is a string of several bytes in UTF-8.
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

namespace vk::packtool {
namespace {

// An expected count as the forecast shows it: whole numbers as they are, a share of one with a
// decimal (0.4 of a review), tens and more rounded.
std::string expectedText(double n) {
    char text[32];
    // From 9.95 on a decimal would round to "10.0". A small fraction such as 0.04 shows as "0.0",
    // distinct from the "0" of a day with nothing expected.
    if (n == std::floor(n) || n >= 9.95)
        std::snprintf(text, sizeof text, "%.0f", n);
    else
        std::snprintf(text, sizeof text, "%.1f", n);
    return text;
}

// Monday 0 to Sunday 6: 1970-01-01 was a Thursday.
int weekdayOf(std::int64_t day) {
    // The second remainder brings days before 1970 into range: day -4 gives -1, then 6, a Sunday.
    // Day 0 gives 3, a Thursday.
    return static_cast<int>(((day + 3) % 7 + 7) % 7);
}

}  // namespace

// Entry i of `expected` belongs to the day today + i. The 30 in the heading is fixed text, so the
// caller has to give that many days. The total is summed before rounding and may differ a little
// from the sum of the figures shown.
std::string forecastChart(const std::vector<double>& expected, std::int64_t today,
                          const Schedule& schedule) {
    constexpr std::size_t kPerRow = 6;
    double total = 0;
    for (double n : expected) total += n;
    std::string out = schedule.fsrs()
                          ? "Reviews expected in the next 30 days, by predicted recall (" +
                                expectedText(total) + " in all):\n"
                          : "Reviews in the next 30 days if every answer is right (" +
                                expectedText(total) + " in all):\n";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // "MM-DD" of the day, its count right-aligned: 13 columns a day, 78 a row.
        const std::string date = dayText(today + static_cast<std::int64_t>(i)).substr(5);
        out += date + rightAligned(expectedText(expected[i]), 6);
        // The last day ends its row even when it is not the sixth, and when it is, no blank line
        // follows.
        out += (i + 1) % kPerRow == 0 || i + 1 == expected.size() ? "\n" : "  ";
    }
    return out;
}

// A grid of one column a week and one row a weekday, with a line of month names above. The counts
// go into one array by their distance from the first Monday, and the rows read it back in steps of
// 7.
std::string reviewCalendar(const std::vector<review::DayCount>& days, std::int64_t today,
                           bool utf8) {
    constexpr int kWeeks = 53;
    // The first column's Monday: the last column is the week of `today`.
    const std::int64_t start = today - weekdayOf(today) - 7 * (kWeeks - 1);
    // Large enough for any `today`: on a Wednesday it stands at index 2 + 364 = 366, on a Sunday
    // at 370, the last.
    std::array<std::uint32_t, 7 * kWeeks> grades{};
    std::uint32_t most = 0;
    std::size_t daysWith = 0;
    std::uint64_t total = 0;
    for (const review::DayCount& d : days) {
        if (d.day < start || d.day > today) continue;
        // Set, not added, while the sums below add up: grid and heading agree only if `days` names
        // each day once.
        grades[static_cast<std::size_t>(d.day - start)] = d.grades;
        most = std::max(most, d.grades);
        ++daysWith;
        total += d.grades;
    }
    const std::array<std::string, 5> shades =
        utf8 ? std::array<std::string, 5>{"\u00b7", "\u2591", "\u2592", "\u2593", "\u2588"}
             : std::array<std::string, 5>{".", "-", "+", "*", "#"};
    std::string out = "Days with grades in the last year (" + std::to_string(daysWith) +
                      (daysWith == 1 ? " day, " : " days, ") + std::to_string(total) +
                      (total == 1 ? " grade):\n" : " grades):\n");
    // Each month's name over the first week whose Sunday is in it, where it does not run into
    // the name before.
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The first column's month, begun before the year shown, gives way to the next.
    std::string months(4 + kWeeks, ' ');
    std::size_t free = 4;    // the first column a name may take
    bool onlyFirst = false;  // the only name so far is the first column's
    for (int week = 0; week < kWeeks; ++week) {
        const std::int64_t sunday = start + 7 * week + 6;
        const unsigned month = civilFromDays(sunday).month;
        const std::size_t at = 4 + static_cast<std::size_t>(week);
        // Passes over a week whose Sunday is in the same month as the one before, and the last two
        // weeks, where three letters would run past the line's 57 columns.
        if ((week > 0 && civilFromDays(sunday - 7).month == month) || at + 3 > months.size())
            continue;
        // First Sundays of neighbouring months are at least four weeks apart, so only the first
        // column's name can be in the way. With Sundays on January 28 and February 4, "Jan" at 4
        // is blanked and "Feb" goes to 5; blanking has to come first, since the two overlap.
        if (at < free) {
            if (!onlyFirst) continue;
            months.replace(4, 3, "   ");
        }
        months.replace(at, 3, kMonths[month - 1]);
        // Three letters and a space.
        free = at + 4;
        onlyFirst = week == 0;
    }
    months.erase(months.find_last_not_of(' ') + 1);
    out += months + "\n";
    static constexpr const char* kWeekdays[] = {"Mon", "", "Wed", "", "Fri", "", "Sun"};
    for (int weekday = 0; weekday < 7; ++weekday) {
        // Rows without a name are padded as well, so the first week is at column 4 in each row, as
        // in the line of months.
        std::string row = padded(kWeekdays[weekday], 4);
        for (int week = 0; week < kWeeks; ++week) {
            const std::int64_t day = start + 7 * week + weekday;
            // Days still to come are not drawn, so below today's weekday the rows are one week
            // shorter.
            if (day > today) break;
            // With 8 as the most, 1 and 2 grades give shade 1, 3 gives 1 + 11 / 8 = 2 and 8 gives
            // 1 + 31 / 8 = 4. A count above 0 means `most` is above 0 too, so the division is
            // sound, and the wider type keeps 4 * n from overflowing.
            const std::uint32_t n = grades[static_cast<std::size_t>(day - start)];
            // Four shades of the days with grades, by their share of the most on any day.
            const std::size_t shade =
                n == 0 ? 0 : 1 + (4 * static_cast<std::uint64_t>(n) - 1) / most;
            row += shades[std::min<std::size_t>(shade, 4)];
        }
        out += row + "\n";
    }
    out += "    " + shades[0] + " none  " + shades[1] + shades[2] + shades[3] + shades[4] +
           " fewer to more grades; the last column is this week\n";
    return out;
}

}  // namespace vk::packtool
