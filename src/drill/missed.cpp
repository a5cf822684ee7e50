/*
 * Collects the missed cards for a retest, records how the retest went, and queues the cards
 * today's review asks again. buildMissedLists copies the texts of cards marked Missed, and
 * markMatchingCards writes the result back into the same marks, which relearnLeft counts.
 * relearnLater fills the queue and takeRelearnTurn drains it, both measured by r.answers.
 */
#include "drill/missed.h"

namespace vk {

namespace {
void addEntry(SessionState& s, MissedList& list, int card) {
    ++list.missedCount;
    MissedEntry entry{card, s.cardRef[card], s.cardLine[card]};
    // Slots of an earlier list are overwritten and never removed: after 5 misses and then 2,
    // entries still holds 5, so missedCount and not entries.size() tells how many are valid.
    if (static_cast<int>(list.entries.size()) < list.missedCount)
        list.entries.push_back(entry);
    else
        list.entries[list.missedCount - 1] = entry;
}
}  // namespace

void buildMissedLists(SessionState& s) {
    for (MissedList* list : {&s.missedRefToVerse, &s.missedVerseToRef}) {
        list->missedCount = 0;
        list->missedLeft = 0;
    }
    if (s.cardArraysExist) {
        for (int c = 1; c <= s.cardCount; ++c) {
            if (s.refToVerseMark[c] == CardStatus::Missed) addEntry(s, s.missedRefToVerse, c);
            if (s.verseToRefMark[c] == CardStatus::Missed) addEntry(s, s.missedVerseToRef, c);
        }
    }
    for (MissedList* list : {&s.missedRefToVerse, &s.missedVerseToRef})
        list->missedLeft = list->missedCount;
}

bool isRetested(const MissedEntry& entry, Direction mode) {
    return mode == Direction::ReferenceToVerse ? entry.reference.empty() : entry.lines[0].empty();
}

void markMatchingCards(SessionState& s, Direction mode, Grade grade, const MissedEntry& entry) {
    auto& marks = s.marks(mode);
    if (grade == Grade::Missed) {
        // The card the entry came from: the lowest-numbered card with the same text may
        // be one already known, and the missed one would then be offered again.
        marks[entry.card] = CardStatus::MissedAgain;
        return;
    }
    const bool byReference = mode == Direction::ReferenceToVerse;
    const std::string& key = byReference ? entry.reference : entry.lines[0];
    for (int c = 1; c <= s.cardCount; ++c) {
        const std::string& field = byReference ? s.cardRef[c] : s.cardLine[c][0];
        if (field == key) marks[c] = CardStatus::Relearned;
    }
}

void relearnLater(Relearning& r, int card) {
    // A miss that was answer 5 may come back once r.answers is 8.
    r.waiting.push_back({card, r.answers + kRelearnGap});
}

std::optional<int> takeRelearnTurn(Relearning& r, int firstLeft) {
    // Looking at the front alone is enough while r.answers only grows, since entries then stand in
    // order of their turn.
    if (r.waiting.empty() || (firstLeft > 0 && r.waiting.front().from > r.answers))
        return std::nullopt;
    const int card = r.waiting.front().card;
    r.waiting.erase(r.waiting.begin());
    return card;
}

int relearnLeft(const SessionState& s, Direction mode) {
    const std::vector<CardStatus>& marks =
        mode == Direction::ReferenceToVerse ? s.refToVerseMark : s.verseToRefMark;
    int left = 0;
    for (int c = 1; c <= s.cardCount && c < static_cast<int>(marks.size()); ++c)
        left += marks[c] == CardStatus::Missed;
    return left;
}

}  // namespace vk
