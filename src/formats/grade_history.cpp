/*
 * Turns grade events into tab-separated lines and back, with the date arithmetic that needs.
 * Writing goes through historyLine, which escapes the two free-text fields so that a raw tab or
 * newline is always a separator. Reading a whole text goes from readHistory to parseHistoryLine,
 * which leaves splitting and checking to viewHistoryLine and then unescapes and copies. The name
 * tables serve both writing and reading, so changing them changes what existing lines mean.
 */
#include "formats/grade_history.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <vector>

namespace vk {
namespace {

// A name's position is its Direction value: historyLine indexes with the enum and viewHistoryLine
// casts the index back.
constexpr std::string_view kDirections[] = {"ref-to-verse", "verse-to-ref"};
// In the order of GradeKind.
constexpr std::string_view kKinds[] = {"drill", "retest", "relearn", "undo"};
// Not in the order of Grade, where Correct comes first, so both writer and reader map 1 to Correct
// by hand instead of casting.
constexpr std::string_view kGrades[] = {"missed", "correct"};
constexpr std::size_t kFields = 8;

// A carriage return goes through unescaped: the reader strips one only at the end of a line, and
// the last field there is a grade name, not free text.
void appendEscaped(std::string& out, std::string_view field) {
    for (char c : field) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
}

// Whether every backslash of a field starts one of the three escapes.
bool escapesValid(std::string_view field) {
    // Stepping by two skips the escaped character, so the second backslash of a pair is not taken
    // for the start of another escape.
    for (std::size_t i = field.find('\\'); i != std::string_view::npos;
         i = field.find('\\', i + 2)) {
        if (i + 1 == field.size()) return false;
        const char next = field[i + 1];
        if (next != '\\' && next != 't' && next != 'n') return false;
    }
    return true;
}

// The whole text must be the number: "12x" stops at the x and gives nothing, as do a leading plus
// or space and a value too large for the type.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text, int base = 10) {
    Number value{};
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Which of the names the text is, if any. The names are constants and few, so that each
// comparison is inlined, the most common first: a history of a million lines makes three
// a line.
template <std::size_t N>
std::optional<std::size_t> indexOf(const std::string_view (&names)[N], std::string_view text) {
    static_assert(N >= 2 && N <= 4);
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i]) return i;
    return std::nullopt;
}

}  // namespace

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: 1970-01-01 becomes day 306 of
    // year 1969, with era 4, yoe 369 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down: year -1
    // belongs to era -1, and yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they get the year back that
    // daysFromCivil took off.
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

HistoryText readHistory(std::string_view text) {
    HistoryText history;
    std::size_t number = 0;
    while (!text.empty()) {
        // Counts blank and header lines too, so that a damaged line's number is its place in the
        // text.
        ++number;
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // A last line without a newline has end equal to the size; the bound keeps the removal
        // within the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line == "\r" || isHistoryHeader(line)) continue;
        if (auto event = parseHistoryLine(line))
            history.events.push_back(std::move(*event));
        else
            history.damagedLines.push_back(number);
    }
    return history;
}

std::uint64_t cardFingerprint(std::string_view record) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Bytes are taken as unsigned: a sign-extended byte above 127 would alter the upper bits and
    // give another hash.
    for (unsigned char c : record) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string utcTimestamp(std::time_t time) {
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::optional<std::time_t> parseUtcTimestamp(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ, every digit in place.
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
    }
    auto field = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    static constexpr std::array<int, 12> kMonthDays = {31, 29, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before it indexes the table, which allows 29 days in February and
    // leaves common years to the leap test. Second 60 is accepted and counts as the first second
    // of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] ||
        (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const std::int64_t days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return static_cast<std::time_t>(days * 86400 + hour * 3600 + minute * 60 + second);
}

std::string historyLine(const GradeEvent& event) {
    char fingerprint[17];
    // Padded with zeros to 16 digits, because viewHistoryLine refuses a fingerprint of another
    // length.
    std::snprintf(fingerprint, sizeof fingerprint, "%016llx",
                  static_cast<unsigned long long>(event.fingerprint));
    std::string line = utcTimestamp(event.time) + '\t';
    appendEscaped(line, event.pack);
    line += '\t' + std::to_string(event.card) + '\t' + fingerprint + '\t';
    appendEscaped(line, event.reference);
    line += '\t';
    line += kDirections[static_cast<int>(event.direction)];
    line += '\t';
    line += kKinds[static_cast<int>(event.kind)];
    line += '\t';
    // Only Correct and Missed have a name in a line; the expression below would write an instant
    // review as missed.
    assert(event.grade != Grade::InstantReview);
    line += kGrades[event.grade == Grade::Correct ? 1 : 0];
    line += '\n';
    return line;
}

bool isHistoryHeader(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line == kHistoryHeader;
}

std::optional<HistoryLineView> viewHistoryLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::array<std::string_view, kFields> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < kFields; ++i) {
        const std::size_t tab = line.find('\t', start);
        // A tab must follow each field but the last, and none may follow that one, so a line with
        // seven or nine fields is refused.
        if ((tab == std::string_view::npos) != (i == kFields - 1)) return std::nullopt;
        fields[i] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        start = tab + 1;
    }
    const auto time = parseUtcTimestamp(fields[0]);
    const auto card = parseNumber<std::int64_t>(fields[2]);
    const auto fingerprint =
        fields[3].size() == 16 ? parseNumber<std::uint64_t>(fields[3], 16) : std::nullopt;
    const auto direction = indexOf(kDirections, fields[5]);
    const auto kind = indexOf(kKinds, fields[6]);
    const auto grade = indexOf(kGrades, fields[7]);
    // Most lines hold no backslash at all: one look at the whole line clears both fields.
    const bool escapes = line.find('\\') != std::string_view::npos;
    if (!time || !card || *card < 1 || !fingerprint || !direction || !kind || !grade ||
        (escapes && (!escapesValid(fields[1]) || !escapesValid(fields[4]))))
        return std::nullopt;
    HistoryLineView view;
    view.time = *time;
    view.pack = fields[1];
    view.card = *card;
    view.fingerprint = *fingerprint;
    view.reference = fields[4];
    view.direction = static_cast<Direction>(*direction);
    view.kind = static_cast<GradeKind>(*kind);
    view.grade = *grade == 1 ? Grade::Correct : Grade::Missed;
    return view;
}

// Meant for fields whose escapes were checked. In others, a lone backslash at the end stays, and
// an unknown escape gives its second character.
std::string unescapeHistoryField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char next = field[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

// Each text has one escaped form, so a reader can escape a pack path once and compare it with the
// views' fields directly.
std::string escapeHistoryField(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

// Accepts exactly what viewHistoryLine accepts; the result owns its strings and may outlive the
// line.
std::optional<GradeEvent> parseHistoryLine(std::string_view line) {
    const auto view = viewHistoryLine(line);
    if (!view) return std::nullopt;
    GradeEvent event;
    event.time = view->time;
    event.pack = unescapeHistoryField(view->pack);
    event.card = view->card;
    event.fingerprint = view->fingerprint;
    event.reference = unescapeHistoryField(view->reference);
    event.direction = view->direction;
    event.kind = view->kind;
    event.grade = view->grade;
    return event;
}

}  // namespace vk
