#pragma once
// Bible module markup (OSIS, GBF, ThML) on its way to a card's plain text. Pure functions.
#include <string>
#include <string_view>

namespace vk {

// The entry with its footnotes and headings taken out, each replaced by one space: a note
// that stands between two words must keep them apart when the tags are stripped.
std::string withoutNotesAndTitles(std::string_view markup);

// The part of an entry that is the verse itself: an entry may go on past the end of its
// book (the WEB keeps its glossary inside the last verse of Revelation).
std::string_view verseContent(std::string_view markup);

// What the module's renderer gets: the verse's content without notes and headings, its
// words without the Strong's numbers and morphology they carry (a word with two numbers
// is rendered with one of them left in the text).
std::string renderableMarkup(std::string_view markup);

// Rendered text without any tag a renderer left in it ("al <G3588> Padre" becomes
// "al Padre", "mirándolos <G0846>, dice" "mirándolos, dice").
std::string withoutTags(std::string_view text);

}  // namespace vk
