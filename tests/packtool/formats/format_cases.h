#pragma once
// What the tests of the formats share: cards and refusals described as text, so that a
// failing case shows what was read, and the runners of the tables of cases.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "packtool/formats.h"
#include "text/cp437.h"

namespace vk::packtool::format_cases {

// A card as "REFERENCE|line|line", in UTF-8 and without its unused last lines, so that a
// failing case shows what was read.

inline std::string describe(const Card& card) {
    std::string text = cp437::toUtf8(card.reference);
    std::size_t used = card.lines.size();
    while (used > 0 && card.lines[used - 1].empty()) --used;
    for (std::size_t k = 0; k < used; ++k) text += "|" + cp437::toUtf8(card.lines[k]);
    return text;
}

inline std::vector<std::string> describe(const std::vector<Card>& cards) {
    std::vector<std::string> texts;
    for (const Card& card : cards) texts.push_back(describe(card));
    return texts;
}

inline std::string describe(const std::vector<InputError>& errors) {
    if (errors.empty()) return "no error";
    std::string text;
    for (const InputError& e : errors)
        text += (text.empty() ? "" : " / ") + std::to_string(e.line) + ":" +
                std::to_string(e.column) + ": " + e.message;
    return text;
}

inline ImportOptions options(Format format, bool keepLines = false, bool upper = false,
                             bool fold = false) {
    return ImportOptions{format, keepLines, upper, fold};
}

inline const std::string kW70(70, 'w');
inline const std::string kX69(69, 'x');

inline std::string words(int count, const std::string& word) {
    std::string text;
    for (int k = 0; k < count; ++k) text += (k ? " " : "") + word;
    return text;
}

// A card through the record, so that the texts carry their padding as a pack holds them.
inline Card card(std::string reference, std::array<std::string, 6> lines) {
    return fromRecord(toRecord(Card{std::move(reference), std::move(lines)}));
}

// Cards read without a refusal.
struct Accepted {
    const char* name;
    ImportOptions options;
    std::string input;
    std::vector<std::string> cards;
};

inline void expectAccepted(std::span<const Accepted> cases) {
    for (const Accepted& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.input);
        const ImportResult result = importCards(c.input, c.options);
        EXPECT_EQ(describe(result.errors), "no error");
        EXPECT_EQ(describe(result.cards), c.cards);
    }
}

struct Refused {
    const char* name;
    ImportOptions options;
    std::string input;
    std::string error;  // "line:column: message", several joined by " / "
};

inline void expectRefused(std::span<const Refused> cases) {
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.input);
        const ImportResult result = importCards(c.input, c.options);
        EXPECT_EQ(describe(result.errors), c.error);
    }
}

// Refusals, each reported, and the cards between them read.
struct ReadOn {
    const char* name;
    ImportOptions options;
    std::string input;
    std::string errors;
    std::vector<std::string> cards;
};

inline void expectReadOn(std::span<const ReadOn> cases) {
    for (const ReadOn& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.input);
        const ImportResult result = importCards(c.input, c.options);
        EXPECT_EQ(describe(result.errors), c.errors);
        EXPECT_EQ(describe(result.cards), c.cards);
    }
}

struct Written {
    const char* name;
    std::vector<Card> cards;
    Format format;
    std::string text;
};

inline void expectWritten(std::span<const Written> cases) {
    for (const Written& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportCards(c.cards, c.format), c.text);
        // A big pack is written as it is read, each part's text on its own: the same text.
        CardWriter writer(c.format);
        std::string text;
        for (const Card& one : c.cards) {
            std::string part;
            writer.add(one, part);
            text += part;
        }
        std::string end;
        writer.finish(end);
        EXPECT_EQ(text + end, c.text);
    }
}

}  // namespace vk::packtool::format_cases
