#include "review/fsrs_parameters.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "formats/grade_history.h"
#include "platform/piece_file.h"
#include "platform/safe_file.h"

namespace vk::review::fsrs {
namespace {

// Whether a text is a decimal number as the file writes it: a sign, digits with a point among
// or after them, an exponent (nothing else: no "inf", "nan", hexadecimal or blanks).
bool isDecimal(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && text[i] == '-') ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// A number as the file writes it, read correctly rounded by the C library, whose numbers are
// in the C locale's form in both programs (they take the user's character set alone, never
// LC_NUMERIC). std::from_chars would do without the C library, but brings in libm, which the
// programs open only when FSRS first needs it (platform/math_library.h).
std::optional<double> numberOf(std::string_view text) {
    if (text.size() > 40 || !isDecimal(text)) return {};
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return {};
    return value;
}

std::optional<std::uint64_t> countOf(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return {};
    return value;
}

// A number exactly as read back: the shortest of 15, 16 and 17 significant digits that gives
// the same double (17 always do).
std::string exactText(double value) {
    char text[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

// A number as a message shows it: six digits at most.
std::string shownText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A range's ends as they read: 0.001, 4.5, 100.
std::string rangeText(const Range& r) {
    return shownText(r.low) + " to " + shownText(r.high);
}

// A line's text as a message quotes it: short, its controls left out.
std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 24;
    std::string shown;
    for (char c : text.substr(0, kShown))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return "'" + shown + (text.size() > kShown ? "...'" : "'");
}

}  // namespace

ParameterText parseParameterFile(std::string_view text) {
    if (text.size() > kLongestParameterFile)
        return {std::nullopt, 0, "longer than a parameter file is"};
    FittedParameters out;
    bool haveW = false, haveFitted = false, haveReviews = false;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const auto fail = [number](std::string problem) {
            return ParameterText{std::nullopt, number, std::move(problem)};
        };
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return fail("no tab after " + quoted(line));
        const std::string_view key = line.substr(0, tab), value = line.substr(tab + 1);
        if (key == "w") {
            if (haveW) return fail("w is given twice");
            haveW = true;
            std::string_view rest = value;
            for (std::size_t i = 0; i < kParameterCount; ++i) {
                const std::size_t end = rest.find('\t');
                const std::string_view word = rest.substr(0, end);
                const auto v = numberOf(word);
                if (!v) return fail("w" + std::to_string(i) + " is not a number: " + quoted(word));
                if (*v < kParameterRanges[i].low || *v > kParameterRanges[i].high)
                    return fail("w" + std::to_string(i) + " = " + shownText(*v) +
                                " is outside its range, " + rangeText(kParameterRanges[i]));
                out.w[i] = *v;
                if (end == std::string_view::npos) {
                    if (i + 1 < kParameterCount)
                        return fail("w holds " + std::to_string(i + 1) + " numbers, not " +
                                    std::to_string(kParameterCount));
                    rest = {};
                } else {
                    rest.remove_prefix(end + 1);
                    if (i + 1 == kParameterCount)
                        return fail("w holds more than " + std::to_string(kParameterCount) +
                                    " numbers");
                }
            }
        } else if (key == "fitted") {
            if (haveFitted) return fail("fitted is given twice");
            haveFitted = true;
            out.fitted = parseUtcTimestamp(value);
            if (!out.fitted)
                return fail("fitted is not a time as YYYY-MM-DDTHH:MM:SSZ: " + quoted(value));
        } else if (key == "reviews") {
            if (haveReviews) return fail("reviews is given twice");
            haveReviews = true;
            out.reviews = countOf(value);
            if (!out.reviews) return fail("reviews is not a whole number: " + quoted(value));
        } else {
            return fail("no such key: " + quoted(key));
        }
    }
    if (!haveW) return {std::nullopt, 0, "no parameters (a line w<TAB>w0<TAB>...<TAB>w20)"};
    return {out, 0, ""};
}

std::string parameterFileText(const FittedParameters& parameters) {
    std::string text = "# FSRS-6 parameters, fitted to the grade history by versekit-pack fit\n";
    if (parameters.fitted) text += "fitted\t" + utcTimestamp(*parameters.fitted) + "\n";
    if (parameters.reviews) text += "reviews\t" + std::to_string(*parameters.reviews) + "\n";
    text += "w";
    for (double v : parameters.w) text += "\t" + exactText(v);
    return text + "\n";
}

KeptParameters readParameterFile(const std::string& path) {
    KeptParameters kept;
    std::string text;
    try {
        PieceFile file(path, PieceFile::Source::Kept);
        std::string piece(4096, '\0');
        while (const std::size_t got = file.read(text.size(), piece.data(), piece.size())) {
            text.append(piece, 0, got);
            if (text.size() > kLongestParameterFile) break;
        }
    } catch (const SystemError& e) {
        if (e.error() != ENOENT) kept.problem = path + ": " + e.what();
        return kept;
    }
    const ParameterText parsed = parseParameterFile(text);
    if (!parsed.parameters) {
        kept.problem =
            path + (parsed.line ? ":" + std::to_string(parsed.line) : "") + ": " + parsed.problem;
        return kept;
    }
    kept.parameters = *parsed.parameters;
    kept.found = true;
    return kept;
}

}  // namespace vk::review::fsrs
