/*
 * Turns a folder's pack names and the words asked for into a list of packs, and turns card
 * histories into one day's review. Pack choice runs each word through a shell-style matcher that
 * works on code points rather than bytes. Planning first hands out the day's allowance of new
 * cards, then folds each graded card's directions into one urgency, and lets the capacity cut the
 * list. If the resulting list is empty, it looks ahead for the next day with work. Nothing is kept
 * between calls: the day, limits and histories all come in as arguments.
 */
#include "review/daily_review.h"

#include <algorithm>
#include <array>
#include <optional>

#include "text/utf8.h"

namespace vk::review {

namespace {

// A pattern's or a name's characters: code points, each byte that is not UTF-8 one of its own.
struct Unit {
    std::string_view bytes;
    char32_t code;  // the byte itself for a byte that is not UTF-8
};

// The units view the caller's text, so that text must outlive them.
std::vector<Unit> unitsOf(std::string_view text) {
    std::vector<Unit> units;
    while (!text.empty()) {
        const utf8::Decoded d = utf8::decodeNext(text);
        // The cast through unsigned char keeps a stray byte in 0 to 255; where char is signed,
        // 0xFF would otherwise widen to 0xFFFFFFFF.
        const char32_t code = d.status == utf8::Status::Complete
                                  ? d.codePoint
                                  : static_cast<char32_t>(static_cast<unsigned char>(text[0]));
        units.push_back({text.substr(0, d.length), code});
        text.remove_prefix(d.length);
    }
    return units;
}

// A bracket expression at `at` (its "["): whether it holds `c`, and where it ends. Without
// its closing "]" the "[" is an ordinary character, as the shell takes it.
struct Bracket {
    bool closed = false;
    bool holds = false;
    std::size_t next = 0;
};

// Scans the whole set even after a hit, because the caller needs the place after the "]". Running
// off the end returns closed = false, and the caller then compares "[" literally.
Bracket bracketAt(const std::vector<Unit>& p, std::size_t at, char32_t c) {
    std::size_t i = at + 1;
    const bool negated = i < p.size() && (p[i].code == U'!' || p[i].code == U'^');
    if (negated) ++i;
    bool holds = false;
    for (bool first = true; i < p.size(); first = false) {
        // A "]" in first place is a member, so "[]a]" holds "]" and "a". For "[!a-c]" and "b",
        // holds is true and negated is true, which gives no match.
        if (p[i].code == U']' && !first) return {true, holds != negated, i + 1};
        if (p[i].code == U'\\' && i + 1 < p.size()) ++i;
        const char32_t low = p[i].code;
        char32_t high = low;
        // A "-" just before the closing "]" is no range: "[a-]" holds "a" and "-".
        if (i + 2 < p.size() && p[i + 1].code == U'-' && p[i + 2].code != U']') {
            i += 2;
            if (p[i].code == U'\\' && i + 1 < p.size()) ++i;
            high = p[i].code;
        }
        holds = holds || (low <= c && c <= high);
        ++i;
    }
    return {};
}

// The cards of samples/TUTORIAL.PAK: WELCOME 1, DIRECTIONS 2, RETEST 3, EDITOR 4, PRINTING 5.
constexpr std::array<std::uint64_t, 5> kTutorialInstructions = {
    0x94395cf782de3ebeULL, 0x1931f25cec2398eeULL, 0x939a4b7209a8d863ULL,
    0x70242485079eb22fULL, 0x6d7e01caecfc1bdeULL,
};

}  // namespace

bool isNamePattern(std::string_view word) {
    return word.find_first_of("*?[\\") != std::string_view::npos;
}

bool matchesNamePattern(std::string_view pattern, std::string_view name) {
    const std::vector<Unit> p = unitsOf(pattern), n = unitsOf(name);
    // Each * matches as little as it can, and one more character each time what follows it
    // fails: the last * met is the only one that needs to give way.
    std::size_t i = 0, j = 0;
    std::optional<std::size_t> star;
    std::size_t starAt = 0;
    while (j < n.size()) {
        const bool leadingPeriod = j == 0 && n[0].code == U'.';
        bool matched = false;
        // On a leading period the * is not taken as a wildcard; it falls through to the literal
        // comparison below and fails there.
        if (i < p.size() && p[i].code == U'*' && !leadingPeriod) {
            star = ++i;
            starAt = j;
            continue;
        }
        if (i < p.size()) {
            if (p[i].code == U'?') {
                matched = !leadingPeriod;
                ++i;
            } else if (const Bracket b = p[i].code == U'[' ? bracketAt(p, i, n[j].code) : Bracket{};
                       b.closed) {
                matched = b.holds && !leadingPeriod;
                i = b.next;
            } else {
                if (p[i].code == U'\\' && i + 1 < p.size()) ++i;
                // Comparing bytes makes the match case-sensitive: "*.pak" does not take "A.PAK".
                matched = p[i].bytes == n[j].bytes;
                ++i;
            }
        }
        if (matched) {
            ++j;
            continue;
        }
        // Without an earlier * there is nothing to retry. With one, the pattern resumes just after
        // it and the name one character further on: "*.PAK" on "A.B.PAK" fails at the first
        // period's "B", then moves on until the second period fits.
        if (!star) return false;
        i = *star;
        j = ++starAt;
    }
    while (i < p.size() && p[i].code == U'*') ++i;
    // The name is used up here, so whatever remains of the pattern beyond trailing stars means no
    // match: "A?" fails on "A".
    return i == p.size();
}

PackChoice choosePacks(const std::vector<std::string>& folder,
                       const std::vector<std::string>& asked) {
    PackChoice choice;
    if (asked.empty()) {
        choice.packs = folder;
        return choice;
    }
    // Marks packs by their place in the folder, so overlapping words add a pack once. With A.PAK
    // and B.PAK in the folder, asking "B*" then "*" gives B.PAK, A.PAK.
    std::vector<bool> taken(folder.size(), false);
    for (const std::string& word : asked) {
        bool any = false;
        for (std::size_t k = 0; k < folder.size(); ++k) {
            if (!matchesNamePattern(word, folder[k])) continue;
            // Set before the taken check, so a word whose packs were all added by earlier words is
            // not reported as unmatched.
            any = true;
            if (taken[k]) continue;
            taken[k] = true;
            choice.packs.push_back(folder[k]);
        }
        if (!any) choice.unmatched.push_back(word);
    }
    return choice;
}

bool isTutorialInstruction(std::uint64_t fingerprint) {
    return std::find(kTutorialInstructions.begin(), kTutorialInstructions.end(), fingerprint) !=
           kTutorialInstructions.end();
}

bool reviewsInstructions(bool packsNamed, std::size_t packs, std::size_t packsWithInstructions) {
    // The test for packs > 0 keeps an empty choice from passing as 0 == 0.
    return packsNamed && packs > 0 && packsWithInstructions == packs;
}

std::size_t begunOn(const std::vector<CardHistory>& cards, std::int64_t day) {
    return static_cast<std::size_t>(std::count_if(
        cards.begin(), cards.end(), [day](const CardHistory& c) { return c.firstDay == day; }));
}

std::vector<bool> newCardsTaken(const std::vector<CardHistory>& cards, std::int64_t day,
                                std::size_t perDay) {
    std::size_t left = newCardsLeft(perDay, begunOn(cards, day));
    std::vector<bool> taken(cards.size(), false);
    for (std::size_t i = 0; i < cards.size() && left > 0; ++i) {
        // Graded cards are passed over without using up the allowance.
        if (cards[i].everGraded()) continue;
        taken[i] = true;
        --left;
    }
    return taken;
}

DailyReview planDailyReview(const std::vector<CardHistory>& cards, std::int64_t today,
                            std::size_t newPerDay, std::size_t capacity, Directions asked,
                            const Schedule& schedule) {
    const std::vector<bool> taken = newCardsTaken(cards, today, newPerDay);
    const int firstWay =
        static_cast<int>(asked == Directions::VerseToReference ? Direction::VerseToReference
                                                               : Direction::ReferenceToVerse);
    std::vector<Dueness> dueness(cards.size());
    std::vector<std::array<bool, 2>> directions(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!cards[i].everGraded()) {
            // A new card beyond the allowance keeps its default entry and no direction.
            if (!taken[i]) continue;
            dueness[i] = {true, 0};
            directions[i][firstWay] = true;
            continue;
        }
        for (Direction d : kDirections) {
            if (!takes(asked, d)) continue;
            const Dueness one = dueIn(cards[i], d, today, schedule);
            directions[i][static_cast<int>(d)] = one.due;
            // One entry stands for both directions, so the card ranks by its more urgent one: 3
            // and 8 days overdue count as 8, recalls of 0.85 and 0.70 as 0.70.
            if (one.due)
                dueness[i] = {true, std::max(dueness[i].overdueDays, one.overdueDays),
                              std::min(dueness[i].recall, one.recall)};
        }
    }
    DailyReview review;
    // Counted before the capacity is applied, so it can exceed the number of cards planned.
    review.dueCards = static_cast<std::size_t>(
        std::count_if(dueness.begin(), dueness.end(), [](const Dueness& d) { return d.due; }));
    for (std::size_t i : mostOverdue(dueness, capacity)) {
        review.cards.push_back({i, directions[i], !cards[i].everGraded()});
        // Adds 0 or 1 per direction, so a card due both ways counts in both totals.
        for (int d = 0; d < 2; ++d) review.dueCount[d] += directions[i][d];
    }
    if (!review.cards.empty()) return review;

    // Nothing today: every graded card is due on a later day in the directions asked.
    std::size_t waitingNew = 0;
    for (const CardHistory& card : cards) {
        if (!card.everGraded()) {
            ++waitingNew;
            continue;
        }
        for (Direction d : kDirections)
            if (const auto due = dueDayIn(card, d, schedule); due && takes(asked, d))
                review.nextDay = std::min(review.nextDay.value_or(*due), *due);
    }
    const bool newTomorrow = waitingNew > 0 && newPerDay > 0;
    // Waiting new cards make tomorrow the next day, which no due day later than today can precede.
    if (newTomorrow) review.nextDay = today + 1;
    if (!review.nextDay) return review;
    const std::int64_t next = *review.nextDay;
    for (const CardHistory& card : cards) {
        if (!card.everGraded()) continue;
        // any_of adds at most 1, so a card due both ways on that day is one card.
        review.nextCards += std::any_of(kDirections.begin(), kDirections.end(), [&](Direction d) {
            return takes(asked, d) && dueIn(card, d, next, schedule).due;
        });
    }
    // Tomorrow brings a fresh allowance: with 10 a day and 3 cards waiting, 3 are added.
    if (newTomorrow && next == today + 1) review.nextCards += std::min(newPerDay, waitingNew);
    return review;
}

}  // namespace vk::review
