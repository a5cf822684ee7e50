// The review schedule fed by any history: the first line is the day to review on
// (YYYY-MM-DD, or else the day of the latest grade), the rest is read as the history file
// by the reader of the program's review and of due and stats. Traps when the reader and
// the line parser disagree, a box leaves 1..6, a tally or a day is out of place, a grade
// that does not count for the schedule (a relearning answer, an undo) is kept, FSRS's memory
// leaves its ranges or is there for a direction never graded, the day's review holds other
// cards than the rules give under either schedule, the forecast is not a count, or the stats
// report leaves 80 columns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/grade_history.h"
#include "packtool/schedule.h"
#include "records/pack_record.h"
#include "review/daily_review.h"
#include "review/forecast.h"
#include "review/history_reader.h"
#include "text/cp437.h"

namespace {

using namespace vk;
using namespace vk::review;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Days in UTC, as the history's times are written; the programs use local days.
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
    check(l.graded() == l.boxDay.has_value() && l.graded() == l.lastDay.has_value());
    if (!l.graded()) return;
    check(*l.boxDay <= *l.lastDay && *l.lastDay <= today);
    check(l.dueDay() == *l.boxDay + intervalDays(l.box));
    check(l.box <= 1 + l.correct);  // each step up is a correct grade
}

void checkMemory(const CardHistory& card, Direction d, std::int64_t today,
                 const Schedule& schedule) {
    const fsrs::CardMemory& memory = card.memoryIn(d);
    check(memory.reviewed() == card.in(d).graded());
    if (!memory.reviewed()) return;
    const fsrs::MemoryState& state = memory.state();
    check(state.stability >= fsrs::kMinStability && state.stability <= fsrs::kMaxStability);
    check(state.difficulty >= fsrs::kMinDifficulty && state.difficulty <= fsrs::kMaxDifficulty);
    check(memory.lastDay() <= today);
    const double recall = memory.recallOn(schedule.model, today);
    check(recall >= 0 && recall <= 1);
    check(dueDayIn(card, d, schedule) > memory.lastDay());
}

void checkPlan(const std::vector<CardHistory>& cards, std::int64_t today, std::size_t newPerDay,
               std::size_t capacity, const Schedule& schedule) {
    const DailyReview review =
        planDailyReview(cards, today, newPerDay, capacity, Directions::Both, schedule);
    check(review.cards.size() == std::min(review.dueCards, capacity));
    std::array<std::size_t, 2> counts{};
    std::size_t fresh = 0;
    for (std::size_t k = 0; k < review.cards.size(); ++k) {
        const PlannedCard& p = review.cards[k];
        check(k == 0 || review.cards[k - 1].card < p.card);
        const CardHistory& card = cards[p.card];
        check(p.isNew == !card.everGraded());
        fresh += p.isNew;
        for (Direction d : kDirections) {
            // A new card is asked one way on its first day.
            const bool due =
                p.isNew ? d == Direction::ReferenceToVerse : dueIn(card, d, today, schedule).due;
            check(p.due[static_cast<int>(d)] == due);
            counts[static_cast<int>(d)] += due;
        }
    }
    check(counts == review.dueCount);
    check(fresh <= newCardsLeft(newPerDay, begunOn(cards, today)));
    if (!review.cards.empty() || !review.nextDay) return;
    check(*review.nextDay > today && review.nextCards > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string dateLine(input.substr(0, newline));
    const std::string_view historyBytes =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const HistoryText lines = readHistory(historyBytes);

    std::int64_t today = 20000;
    if (const auto day = parseDay(dateLine)) {
        today = *day;
    } else if (!lines.events.empty()) {
        today = utcDay(std::max_element(
                           lines.events.begin(), lines.events.end(),
                           [](const GradeEvent& a, const GradeEvent& b) { return a.time < b.time; })
                           ->time);
    }

    const Schedule fsrsSchedule;
    const ReviewHistory history = ReviewHistory::read(historyBytes, today, utcDay,
                                                      {.memoryModel = fsrsSchedule.memoryModel()});
    check(history.damagedLines() == lines.damagedLines);
    // The grades kept: those that count for the schedule up to the day, of the last
    // kRecentDays days up to the latest; fewer when some were taken back.
    std::optional<std::int64_t> latest;
    bool undone = false;
    for (const GradeEvent& e : lines.events) {
        undone = undone || e.kind == GradeKind::Undo;
        if (utcDay(e.time) <= today && countsForSchedule(e.kind, e.grade))
            latest = std::max(latest.value_or(utcDay(e.time)), utcDay(e.time));
    }
    std::size_t kept = 0;
    for (const GradeEvent& e : lines.events)
        kept += countsForSchedule(e.kind, e.grade) && utcDay(e.time) <= today &&
                utcDay(e.time) > *latest - kRecentDays;
    check(undone ? history.grades().size() <= kept : history.grades().size() == kept);
    for (std::size_t i = 0; i < history.grades().size(); ++i) {
        const GradeMark& g = history.grades()[i];
        check(g.day == utcDay(g.time) && g.day <= today);
        check(countsForSchedule(g.kind, g.grade));
        check(i == 0 || history.grades()[i - 1].time <= g.time);
    }
    // Read in pieces of any size, the same history.
    const std::size_t most = 1 + size % 61;
    const ReviewHistory pieces = ReviewHistory::read(
        [&](std::uint64_t offset, char* into, std::size_t count) {
            if (offset >= historyBytes.size()) return std::size_t{0};
            const std::string_view piece =
                historyBytes.substr(static_cast<std::size_t>(offset), std::min(count, most));
            std::copy(piece.begin(), piece.end(), into);
            return piece.size();
        },
        today, utcDay, {.memoryModel = fsrsSchedule.memoryModel(), .reviews = true});
    check(pieces.damagedLines() == history.damagedLines());
    // The days counted are the grades kept's, in order; the reviews kept replay to the memory.
    std::uint64_t counted = 0;
    for (std::size_t i = 0; i < history.days().size(); ++i) {
        const DayCount& d = history.days()[i];
        check(d.grades > 0 && d.day <= today);
        check(i == 0 || history.days()[i - 1].day < d.day);
        counted += d.grades;
    }
    std::size_t recent = 0;
    for (const GradeMark& g : history.grades()) recent += g.day > today - kRecentDays;
    check(counted >= recent);
    for (const fsrs::CardReviews& reviews : pieces.reviews()) {
        check(!reviews.empty());
        for (std::size_t i = 1; i < reviews.size(); ++i)
            check(reviews[i - 1].day <= reviews[i].day);
    }
    check(pieces.grades().size() == history.grades().size());
    for (std::size_t i = 0; i < history.grades().size(); ++i) {
        const GradeMark &a = history.grades()[i], &b = pieces.grades()[i];
        check(a.time == b.time && a.fingerprint == b.fingerprint && a.lineage == b.lineage &&
              a.direction == b.direction && a.kind == b.kind && a.grade == b.grade);
    }

    // The cards in a fixed order, one never graded among them, each with a reference of a
    // record's 15 code page 437 bytes as stats shows it.
    std::map<std::uint64_t, const GradeEvent*> firstSeen;
    for (const GradeEvent& e : lines.events) firstSeen.emplace(e.fingerprint, &e);
    std::vector<packtool::StatsRow> rows;
    std::vector<CardHistory> cards;
    std::vector<bool> lineages;
    for (const auto& [fingerprint, e] : firstSeen) {
        const auto found = history.of(fingerprint, e->pack, e->card, e->reference);
        const auto inPieces = pieces.of(fingerprint, e->pack, e->card, e->reference);
        check(inPieces.lineage == found.lineage);
        for (Direction d : kDirections) {
            const Leitner &a = found.history.in(d), &b = inPieces.history.in(d);
            check(a.box == b.box && a.asked == b.asked && a.correct == b.correct &&
                  a.boxDay == b.boxDay && a.lastDay == b.lastDay);
            check(found.history.memoryIn(d) == inPieces.history.memoryIn(d));
            checkMemory(found.history, d, today, fsrsSchedule);
        }
        for (const Leitner& l : found.history.directions) checkLeitner(l, today);
        check(found.lineage.has_value() == found.history.everGraded());
        if (found.lineage) {
            if (*found.lineage >= lineages.size()) lineages.resize(*found.lineage + 1);
            lineages[*found.lineage] = true;
        }
        cards.push_back(found.history);
        rows.push_back({cp437::toUtf8(e->reference.substr(0, kReferenceWidth)), found.history});
    }
    cards.emplace_back();
    rows.push_back({"NEVER 1:1", {}});
    for (const Schedule& schedule : {fsrsSchedule, leitnerSchedule()}) {
        for (std::size_t newPerDay : {std::size_t{0}, std::size_t{1}, std::size_t{10}})
            for (std::size_t capacity : {std::size_t{1}, cards.size() / 2 + 1, std::size_t{120}})
                checkPlan(cards, today, newPerDay, capacity, schedule);

        const std::vector<std::string> table = linesOf(packtool::statsTable(rows, today, schedule));
        check(table.size() == rows.size() + (schedule.fsrs() ? 3 : 2));
        for (const std::string& line : table) check(characters(line) <= 80);
        std::vector<std::size_t> all(cards.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        const std::string summary = packtool::statsSummary(
            cards, {{"/a/pack/path/that/is/long/enough/to/be/cut/short/A.PAK", all}}, today, 10,
            schedule, "Schedule: any");
        for (const std::string& line : linesOf(summary)) check(characters(line) <= 80);
        const std::vector<double> expected =
            expectedReviews(cards, today, packtool::kForecastDays, schedule);
        check(expected.size() == packtool::kForecastDays);
        for (double n : expected)
            check(n >= 0 && n <= 2.0 * static_cast<double>(cards.size()) * 30);
        const std::vector<std::string> forecast =
            linesOf(packtool::forecastChart(expected, today, schedule));
        check(forecast.size() == 6);
        for (const std::string& line : forecast) check(characters(line) <= 80);
    }
    for (bool utf8 : {true, false}) {
        const std::vector<std::string> chart =
            linesOf(packtool::dailyChart(history.grades(), lineages, today, utf8));
        check(chart.size() == 31);
        for (std::size_t k = 1; k < chart.size(); ++k)
            check(chart[k].rfind(dayText(today - 30 + static_cast<std::int64_t>(k)) + "  ", 0) ==
                  0);
        for (const std::string& line : chart) check(characters(line) <= 80);
        const std::vector<std::string> calendar =
            linesOf(packtool::reviewCalendar(history.days(), today, utf8));
        check(calendar.size() == 10);
        for (const std::string& line : calendar) check(characters(line) <= 80);
    }
    return 0;
}
