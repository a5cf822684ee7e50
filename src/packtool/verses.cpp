#include "packtool/verses.h"

#include <cstdio>

#include "packtool/formats.h"

namespace vk::packtool {

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string collapsed(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (isSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// UTF-8 as a json string; bytes that are not UTF-8 are left for the importer to refuse.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string cardReference(const Passage& p, bool keepCase) {
    const auto place = [](int chapter, int verse) {
        return std::to_string(chapter) + ":" + std::to_string(verse);
    };
    std::string reference = p.firstBook + " " + place(p.firstChapter, p.firstVerse);
    if (p.lastBook != p.firstBook) {
        reference.append("-")
            .append(p.lastBook)
            .append(" ")
            .append(place(p.lastChapter, p.lastVerse));
    } else if (p.lastChapter != p.firstChapter) {
        reference.append("-").append(place(p.lastChapter, p.lastVerse));
    } else if (p.lastVerse != p.firstVerse) {
        reference.append("-").append(std::to_string(p.lastVerse));
    }
    return keepCase ? reference : upper(reference);
}

std::string plainVerseText(const std::vector<std::string>& verses) {
    constexpr std::string_view kParagraphMark = "\xC2\xB6";  // U+00B6 in UTF-8
    std::string joined;
    for (const std::string& verse : verses) {
        std::string_view rest = verse;
        for (std::size_t at; (at = rest.find(kParagraphMark)) != std::string_view::npos;) {
            joined.append(rest.substr(0, at));
            joined += ' ';
            rest.remove_prefix(at + kParagraphMark.size());
        }
        joined.append(rest);
        joined += ' ';
    }
    return collapsed(joined);
}

PassageCard passageCard(const Passage& passage, bool keepCase) {
    // As json, the reference and the verse stay one field each whatever they hold: as
    // text, a line break or a leading "#" in a book's name would cut the card elsewhere.
    const std::string json = "[{\"reference\": " + jsonString(cardReference(passage, keepCase)) +
                             ", \"verse\": " + jsonString(plainVerseText(passage.verses)) + "}]";
    ImportResult result = importCards(json, {Format::Json, false, false});
    if (!result.errors.empty()) return {std::nullopt, result.errors.front().message};
    if (result.cards.size() != 1) return {std::nullopt, "no text"};
    return {result.cards[0], ""};
}

BibleChoice chooseBible(const std::vector<BibleInfo>& bibles, const std::string& name) {
    if (bibles.empty())
        return {"",
                "no Bible text is installed; Debian packages them as sword-text-kjv (the King "
                "James Version) and sword-text-web (the World English Bible)"};
    if (name.empty()) {
        if (bibles.size() == 1) return {bibles[0].moduleName, ""};
        std::string error = "several Bibles are installed; choose one with --bible:";
        for (const BibleInfo& b : bibles)
            error += "\n  " + (b.abbreviation.empty() ? b.moduleName : b.abbreviation) + "\t" +
                     b.moduleName + "\t" + b.description;
        return {"", error};
    }
    for (const BibleInfo& b : bibles)
        if (lower(b.abbreviation) == lower(name) || lower(b.moduleName) == lower(name))
            return {b.moduleName, ""};
    return {"", "no Bible named " + name + " is installed (see versekit-pack bibles)"};
}

std::vector<ReferenceLine> referenceLines(std::string_view file) {
    std::vector<ReferenceLine> lines;
    int number = 0;
    while (!file.empty()) {
        ++number;
        const std::size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        line = line.substr(0, line.find('#'));
        std::string text = collapsed(line);
        if (!text.empty()) lines.push_back({number, std::move(text)});
    }
    return lines;
}

}  // namespace vk::packtool
