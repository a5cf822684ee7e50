#pragma once
// Unicode text as the Unicode pack, its screens and its comparisons need it: NFC, terminal
// columns, the display units of the cell screen, folding for word comparison and the
// characters a field refuses. The character data is utf8proc's, reached through
// text/utf8proc_calls.h and loaded only when a text outside ASCII needs it; the columns are
// the terminal's (text/terminal_width.h). Texts are UTF-8; a byte that is not valid UTF-8
// (text/utf8.h decides) is read as U+FFFD wherever a function does not report it as a fault.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::unicode {

// ---- characters

// Columns the code point takes on the screen alone, by the terminal's widths: 2 for East Asian
// Wide and Fullwidth, 0 for one drawn over the character before it (a nonspacing mark, a
// Hangul medial vowel), 1 for the rest, a spacing mark among them, and for what a cell shows
// as U+FFFD (a control, a format or unassigned character).
int codePointWidth(char32_t code);

// Nonspacing, spacing and enclosing marks (Mn, Mc, Me): they belong to the character before
// them, and none may start a field.
bool isCombiningMark(char32_t code);

// C0 and C1 controls, DEL, and the line and paragraph separators: a terminal obeys them.
bool isControl(char32_t code);

// Characters of right-to-left scripts (bidirectional class R, AL or AN: Hebrew, Arabic,
// Syriac, Thaana...) and the controls that start right-to-left text.
bool isRightToLeft(char32_t code);

// Format characters (Cf: zero-width space and joiners, the soft hyphen, the byte order mark,
// bidirectional controls, tags), invisible in a line of text; combining marks are not.
bool isZeroWidth(char32_t code);

// Code points Unicode has not assigned (or reserves as noncharacters) in the version utf8proc
// knows: no terminal can be relied on for their width.
bool isUnassigned(char32_t code);

// A letter of a script written without spaces between words (Han, Hiragana, Katakana):
// such a letter is a word of its own. Hangul is written with spaces and is not one.
bool isWordOfItsOwn(char32_t code);

// Letters, digits and other numbers, and marks: what a word is made of.
bool isWordCharacter(char32_t code);

// Letters alone (L*): a dash between two of them parts words, one between digits does not.
bool isLetter(char32_t code);

// Space separators (Zs): the space, the no-break space, the ideographic space.
bool isSpace(char32_t code);

// A dash of any length (the Unicode dash punctuation, "-" among them): it may part words.
bool isDash(char32_t code);

// ---- texts

// The text with every byte that is not valid UTF-8 replaced by U+FFFD.
std::string validUtf8(std::string_view text);

// Whether the text is valid UTF-8 throughout, and how many of its bytes are not.
bool isValidUtf8(std::string_view text);
std::size_t invalidByteCount(std::string_view text);

// Canonical composition (NFC): a decomposed "e" + U+0301 becomes U+00E9.
std::string toNfc(std::string_view text);

bool isNfc(std::string_view text);

// Whether the text is valid UTF-8 and each of its characters is one NFC leaves as it is
// whatever stands beside it (combining class 0, never composed with a character before it,
// no canonical decomposition but one that composes back into it, such as "é"'s): then the
// text is its own NFC, found without composing. False says only that NFC may change it.
bool isStableNfc(std::string_view text);

// The columns of a text each of whose characters a field of a Unicode pack holds as it is
// beside any other: valid UTF-8, NFC whatever its company (isStableNfc), refused by no field
// ("\" and the controls are), no mark, one or two columns wide. Nothing for any other text.
// Such a text is checked by its columns and bytes alone.
std::optional<int> plainColumns(std::string_view text);

// What a glyph of the cell screen holds: a grapheme cluster (utf8proc's rule), a character
// with the marks and vowel signs that belong to it, over as many cells as the terminal gives
// its characters columns. That is the one width rule of measuring and drawing: each code
// point takes the columns the C library gives it (text/terminal_width.h), so "रो" takes two
// (its vowel sign a column of its own), "ก่" one, "한" two.
struct DisplayUnit {
    std::size_t offset;  // where it starts in the text, in bytes
    std::size_t length;  // its bytes in the text
    // What the cells show: the unit's bytes, or U+FFFD (with the marks after it) for a byte
    // that is not UTF-8 and for a character that is unassigned or has no width on the
    // terminal (a control, a format character): such a thing is never sent to a terminal. A
    // zero-width character at the start, with nothing before it, is shown on a space.
    // Conjoining jamo that make a modern Hangul syllable show as that syllable (their NFC,
    // of the same columns); an old syllable, which has none, as its jamo.
    std::string shown;
    int width;  // columns, 1 or more
};

// The text cut into display units, in order; their widths add up to columnWidth(text).
// Printable ASCII is read without utf8proc.
std::vector<DisplayUnit> displayUnits(std::string_view text);

// Columns the text takes on a terminal, as its display units show it.
int columnWidth(std::string_view text);

// Where the last display unit starts, in bytes (0 for an empty text): Backspace takes a
// character away together with its marks.
std::size_t lastUnitOffset(std::string_view text);

// The longest start, or end, of the text that fits into `columns` columns, whole display units
// only: a name cut to the room a screen has for it.
std::string_view startWithin(std::string_view text, int columns);
std::string_view endWithin(std::string_view text, int columns);

// ---- comparison

// The text as words are compared: in compatibility form (NFKD) with every mark and every
// default-ignorable character taken away, then case folded (so "Σ", "σ" and "ς" are one
// letter): "JEHOVÁ" and "jehova" fold alike, so do "Ё" and "е", "ệ" and "e", "ἀρχῇ" and
// "αρχη". The result is composed again, so that a Hangul syllable stays one character.
std::string foldForComparison(std::string_view text);

// The folded form of the word's first character (with its marks), "" for an empty word. A
// character that folds to nothing (an ignorable one) is passed over.
std::string firstLetter(std::string_view word);

// Letter case and compatibility forms only (NFKC, case folded): "Иоанна" and "ИОАННА" fold
// alike, so do the full-width "３：１６" and "3:16"; "é" and "e" do not.
std::string caseFold(std::string_view text);

// Each character in its capital form (Unicode's simple mapping, so that a text keeps its
// characters one for one), in NFC: "Juan" becomes "JUAN", "Иоанна" "ИОАННА".
std::string upperCase(std::string_view text);

// ---- the fields of a Unicode pack

enum class TextFault {
    InvalidUtf8,
    Control,
    Separator,  // "\", which stands between the fields of a record
    RightToLeft,
    ZeroWidth,
    Unassigned,
    MarkWithoutBase,  // a combining mark at the start of the field
    TooWide,          // more columns than the field has
    TooLong,          // more bytes than the field has
};

// What a field holds at most, and the name its refusals give it ("reference").
struct FieldLimits {
    std::string_view name;
    int columns;
    std::size_t bytes;
};

struct FieldRefusal {
    TextFault fault;
    // The character refused: for TooWide and TooLong the first one that does not fit.
    std::size_t offset;     // in bytes
    std::size_t character;  // in characters (code points, each invalid byte one), from 0
    char32_t code;          // U+FFFD for invalid UTF-8
    std::string message;    // "character U+0009 cannot be stored in a pack"
};

// The first thing in the text, as given, that a field of a Unicode pack refuses, or nothing.
// The text is measured whole: padding spaces count, and NFC is the caller's to apply first.
std::optional<FieldRefusal> checkField(std::string_view text, const FieldLimits& limits);

}  // namespace vk::unicode
