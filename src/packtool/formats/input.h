#pragma once
// The characters of an import's input, each with the place it stood: what every format's
// reader shares, and the refusal that unwinds the reading of one card.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"
#include "text/utf8.h"

namespace vk::packtool::formats {

inline constexpr std::size_t kLineCount = 6;
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Place {
    int line = 0;
    int column = 0;
};

// A character of the input and where it stood, so that every refusal can point at it
// however the text was cut up, unquoted or unescaped on the way.
struct Source {
    char32_t code;
    Place place;
};

// A character on its way into a record, with the place it came from: a code page 437 byte
// for a classic pack, a code point for a Unicode one.
struct Glyph {
    char32_t code;
    Place place;
};

using Sources = std::vector<Source>;
using SourceSpan = std::span<const Source>;
using Glyphs = std::vector<Glyph>;

// Unwinds the reading of one card to the loop that reads them all, which reports it and
// goes on with the next card.
struct Refusal {
    InputError error;
};

[[noreturn]] inline void refuse(Place place, std::string message) {
    throw Refusal{InputError{place.line, place.column, std::move(message)}};
}

std::string codePointName(char32_t code);

inline char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Strict UTF-8 with the place of every character; columns count characters, and a byte
// order mark at the start is no character of the text (columns start after it). Only the
// characters asked for are decoded, so that a text of any size is read in one pass
// without a copy.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : text_(text) {
        if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
    }

    bool atEnd() const { return at_ >= text_.size(); }
    bool atLineStart() const {
        return at_ == 0 || text_[at_ - 1] == '\n' ||
               (at_ == kByteOrderMark.size() && text_.substr(0, at_) == kByteOrderMark);
    }
    char peekByte() const { return atEnd() ? '\0' : text_[at_]; }
    std::size_t offset() const { return at_; }
    Place place() const { return place_; }

    // The character here (at the end: none). Invalid UTF-8 is refused where it stands.
    std::optional<char32_t> peek() const {
        if (atEnd()) return std::nullopt;
        return decodeAt(at_).codePoint;
    }
    // The character after the one here; invalid UTF-8 there is refused once it is here.
    std::optional<char32_t> peekSecond() const {
        if (atEnd()) return std::nullopt;
        const std::size_t next = at_ + decodeAt(at_).length;
        if (next >= text_.size()) return std::nullopt;
        return utf8::decodeNext(text_.substr(next)).codePoint;
    }

    Source take() {
        const utf8::Decoded d = decodeAt(at_);
        const Source taken{d.codePoint, place_};
        at_ += d.length;
        if (d.codePoint == '\n') {
            ++place_.line;
            place_.column = 1;
        } else {
            ++place_.column;
        }
        return taken;
    }

    // The characters up to the line end, which is taken too: "\n" or "\r\n" (a lone "\r"
    // is a character of the line).
    void takeLine(Sources& line) {
        line.clear();
        while (!atEnd()) {
            const auto byte = static_cast<unsigned char>(text_[at_]);
            if (byte == '\n') {
                take();
                break;
            }
            if (byte == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
                ++at_;  // the "\r" of a line end has no column of its own
                take();
                break;
            }
            if (byte >= 0x20 && byte < 0x80) {  // the usual case, without the decoder
                line.push_back({byte, place_});
                ++at_;
                ++place_.column;
                continue;
            }
            line.push_back(take());
        }
    }

    // Past the next line end without decoding, after a refusal: the rest of a refused
    // line is not looked at.
    void skipLine() {
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        if (end != std::string_view::npos) {
            ++place_.line;
            place_.column = 1;
        }
    }

    // Whether the line here holds nothing but spaces and tabs; nothing is taken.
    bool lineIsBlank() const {
        for (std::size_t k = at_; k < text_.size(); ++k) {
            const char c = text_[k];
            if (c == '\n' || (c == '\r' && k + 1 < text_.size() && text_[k + 1] == '\n'))
                return true;
            if (c != ' ' && c != '\t') return false;
        }
        return true;
    }

  private:
    utf8::Decoded decodeAt(std::size_t at) const {
        const utf8::Decoded d = utf8::decodeNext(text_.substr(at));
        if (d.status != utf8::Status::Complete) refuse(place_, "invalid UTF-8");
        return d;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    Place place_{1, 1};
};

}  // namespace vk::packtool::formats
