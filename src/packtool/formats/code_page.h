#pragma once
// From the characters of the input to those of a record: code page 437 bytes for a classic
// pack (typographic punctuation in plain forms, --fold's nearest letters, refusals in the
// words every command uses), code points for a Unicode one.
#include <string>

#include "packtool/formats.h"
#include "packtool/formats/input.h"

namespace vk::packtool::formats {

enum class Field {
    Reference,  // a tab or line end here is a mistake worth pointing at
    Line,       // a verse line kept as it stands: a tab is a space
    Verse,      // verse text to be wrapped: tabs and line ends are white space
};

class Converter {
  public:
    explicit Converter(const ImportOptions& options) : options_(options) {}

    void append(SourceSpan chars, Field field, Glyphs& out) const;
    Glyphs glyphsOf(SourceSpan chars, Field field) const;

  private:
    void append(const Source& c, Field field, Glyphs& out) const;
    static void appendUnicode(char32_t code, Place place, Glyphs& out);

    const ImportOptions& options_;
};

}  // namespace vk::packtool::formats
