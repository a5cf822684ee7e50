#pragma once
// Json: an array of cards, each {"reference": ..., "lines": [...]} or {..., "verse": ...}.
#include <string>
#include <string_view>

#include "packtool/formats.h"

namespace vk::packtool::formats {

// Builds each card as soon as its object is closed, so that no more than one card of the
// input is held.
void importJson(std::string_view utf8, const ImportOptions& options, CardSink& sink);
// One card's object, after the opening bracket for the first; `finishJson` closes the
// array (`none`: no card was written).
void writeJson(const Card& card, bool unicode, bool first, std::string& out);
void finishJson(bool none, std::string& out);

}  // namespace vk::packtool::formats
