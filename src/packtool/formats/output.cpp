/*
 * Turns a stored field into text for output: trimmedUtf8 converts it and drops the trailing
 * spaces, shownUtf8 names the controls in that result, and cutToColumns shortens by display width,
 * not by bytes.
 */
#include "packtool/formats/output.h"

#include "text/control_names.h"
#include "text/cp437.h"
#include "text/unicode_text.h"

namespace vk::packtool::formats {

std::string trimmedUtf8(std::string_view bytes, bool unicode) {
    std::string text = unicode ? std::string(bytes) : cp437::toUtf8(bytes);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string shownUtf8(std::string_view bytes, bool unicode) {
    return unicode::withControlsNamed(trimmedUtf8(bytes, unicode));
}

std::string cutToColumns(std::string_view text, int columns) {
    constexpr std::string_view kCut = "...";
    constexpr int kCutColumns = static_cast<int>(kCut.size());
    if (unicode::columnWidth(text) <= columns) return std::string(text);
    // Under three columns the dots themselves would not fit; with 10 columns, the text keeps at
    // most 7.
    if (columns < kCutColumns) return std::string(unicode::startWithin(text, columns));
    return std::string(unicode::startWithin(text, columns - kCutColumns)).append(kCut);
}

}  // namespace vk::packtool::formats
