#include "review/history_reader.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/safe_file.h"
#include "records/card_identity.h"

namespace vk::review {
namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A grade as it was read, before it is taken in time order: the reference stays in the
// text it came from.
struct ReadGrade {
    std::time_t time;
    std::uint64_t fingerprint;
    std::string_view reference;  // escaped
    std::uint32_t slot;          // the pack path and card number it was graded at
    Direction direction;
    GradeKind kind;
    Grade grade;
};

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Card numbers below this find their place in a vector of their pack; a number past it
// (no pack is that long) in a map.
constexpr std::int64_t kNearCards = 1 << 16;

}  // namespace

std::size_t ReviewHistory::FingerprintIndex::home(std::uint64_t fingerprint) const {
    // Fibonacci hashing: the table's size is a power of two, and small fingerprints (of
    // tests) spread as well as real ones.
    return static_cast<std::size_t>((fingerprint * 0x9E3779B97F4A7C15ULL) >> 32) &
           (keys_.size() - 1);
}

void ReviewHistory::FingerprintIndex::grow() {
    std::vector<std::uint64_t> keys = std::move(keys_);
    std::vector<std::uint32_t> places = std::move(places_);
    keys_.assign(std::max<std::size_t>(64, keys.size() * 2), 0);
    places_.assign(keys_.size(), kNone);
    used_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (places[i] != kNone) insert(keys[i], places[i]);
}

std::pair<std::uint32_t, bool> ReviewHistory::FingerprintIndex::insert(std::uint64_t fingerprint,
                                                                       std::uint32_t next) {
    if (2 * (used_ + 1) > keys_.size()) grow();
    for (std::size_t i = home(fingerprint);; i = (i + 1) & (keys_.size() - 1)) {
        if (places_[i] == kNone) {
            keys_[i] = fingerprint;
            places_[i] = next;
            ++used_;
            return {next, true};
        }
        if (keys_[i] == fingerprint) return {places_[i], false};
    }
}

std::optional<std::uint32_t> ReviewHistory::FingerprintIndex::find(
    std::uint64_t fingerprint) const {
    if (keys_.empty()) return std::nullopt;
    for (std::size_t i = home(fingerprint);; i = (i + 1) & (keys_.size() - 1)) {
        if (places_[i] == kNone) return std::nullopt;
        if (keys_[i] == fingerprint) return places_[i];
    }
}

std::int64_t LocalDays::operator()(std::time_t time) {
    if (time >= from_ && time < until_) return day_;
    std::tm parts{};
    if (!localtime_r(&time, &parts)) return time / 86400 - (time % 86400 < 0);
    day_ = daysFromCivil(parts.tm_year + 1900LL, static_cast<unsigned>(parts.tm_mon + 1),
                         static_cast<unsigned>(parts.tm_mday));
    // The next midnight is at least this far off, whatever the clocks are moved by at night.
    constexpr std::time_t kLargestShift = 3 * 3600;
    const std::time_t intoDay = parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
    const std::time_t left = 86400 - intoDay - kLargestShift;
    from_ = time;
    until_ = left > 0 ? time + left : time;
    return day_;
}

ReviewHistory ReviewHistory::read(std::string_view text, std::int64_t lastDay, const DayOf& dayOf,
                                  Grades grades) {
    ReviewHistory history;
    // Paths and places (pack, card number) are numbered as they first turn up; a run of
    // grades of one pack costs one comparison a line, a place one look into a vector.
    std::unordered_map<std::string_view, std::uint32_t> packNumbers;
    std::vector<SlotKey> slots;
    auto parse = [&](auto&& take) {
        packNumbers.clear();
        slots.clear();
        history.damagedLines_.clear();
        std::string_view lastPack;
        std::uint32_t lastPackNumber = 0;
        bool anyPack = false;
        std::vector<std::vector<std::uint32_t>> nearSlots;  // by pack number, then card
        std::unordered_map<SlotKey, std::uint32_t, SlotHash> farSlots;
        std::size_t number = 0;
        for (std::string_view rest = text; !rest.empty();) {
            ++number;
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (line.empty() || line == "\r" || isHistoryHeader(line)) continue;
            const auto view = viewHistoryLine(line);
            if (!view) {
                history.damagedLines_.push_back(number);
                continue;
            }
            if (!anyPack || view->pack != lastPack) {
                const auto [at, added] = packNumbers.try_emplace(
                    view->pack, static_cast<std::uint32_t>(packNumbers.size()));
                lastPack = view->pack;
                lastPackNumber = at->second;
                anyPack = true;
            }
            const SlotKey key{lastPackNumber, view->card};
            const auto next = static_cast<std::uint32_t>(slots.size());
            std::uint32_t slot;
            if (key.card < kNearCards) {
                if (nearSlots.size() <= key.pack) nearSlots.resize(key.pack + 1);
                std::vector<std::uint32_t>& ofPack = nearSlots[key.pack];
                const auto card = static_cast<std::size_t>(key.card);
                if (ofPack.size() <= card) ofPack.resize(card + 1, kNone);
                if (ofPack[card] == kNone) ofPack[card] = next;
                slot = ofPack[card];
            } else {
                slot = farSlots.try_emplace(key, next).first->second;
            }
            if (slot == next) slots.push_back(key);
            take(ReadGrade{view->time, view->fingerprint, view->reference, slot, view->direction,
                           view->kind, view->grade});
        }
    };

    // The grades in time order, each counted for its fingerprint.
    struct Last {
        bool graded = false;
        std::uint64_t fingerprint = 0;
        std::string_view reference;
    };
    std::vector<Last> last;
    std::uint32_t lineages = 0;
    bool pastLastDay = false;
    auto fold = [&](const ReadGrade& g) {
        if (pastLastDay) return;
        const std::int64_t day = dayOf(g.time);
        if (day > lastDay) {
            pastLastDay = true;  // and so are all after it
            return;
        }
        if (last.size() <= g.slot) last.resize(slots.size());
        const auto [place, first] =
            history.index_.insert(g.fingerprint, static_cast<std::uint32_t>(history.cards_.size()));
        if (first) {
            // A fingerprint never graded where another was, under the same reference: the
            // card was corrected there, and its grades go on from the old one's.
            const Last& before = last[g.slot];
            if (before.graded && sameReference(before.reference, g.reference)) {
                const Lineage taken = history.cards_[*history.index_.find(before.fingerprint)];
                history.cards_.push_back(taken);
            } else {
                history.cards_.emplace_back();
                history.cards_.back().id = lineages++;
            }
        }
        Lineage& card = history.cards_[place];
        card.history.grade(g.direction, g.kind, g.grade, day);
        last[g.slot] = {true, g.fingerprint, g.reference};
        if (grades == Grades::Kept)
            history.grades_.push_back(
                {g.time, day, g.fingerprint, card.id, g.direction, g.kind, g.grade});
    };

    // A history written by one program is in time order already: taken as it is read. One
    // put together from two machines is read again, sorted, and taken then.
    bool inOrder = true;
    std::time_t latest = std::numeric_limits<std::time_t>::min();
    if (grades == Grades::Kept) history.grades_.reserve(text.size() / 100 + 1);
    parse([&](const ReadGrade& g) {
        if (!inOrder) return;
        if (g.time < latest) {
            inOrder = false;
            return;
        }
        latest = g.time;
        fold(g);
    });
    if (!inOrder) {
        history.index_ = {};
        history.cards_.clear();
        history.grades_.clear();
        last.clear();
        lineages = 0;
        pastLastDay = false;
        std::vector<ReadGrade> all;
        parse([&](const ReadGrade& g) { all.push_back(g); });
        std::stable_sort(all.begin(), all.end(),
                         [](const ReadGrade& a, const ReadGrade& b) { return a.time < b.time; });
        for (const ReadGrade& g : all) fold(g);
    }

    for (const auto& [path, packNumber] : packNumbers)
        history.packs_.emplace(std::string(path), packNumber);
    for (std::size_t i = 0; i < last.size(); ++i)
        if (last[i].graded)
            history.lastGraded_.emplace(
                slots[i], LastGraded{last[i].fingerprint, std::string(trimmed(last[i].reference))});
    return history;
}

ReviewHistory::Found ReviewHistory::of(std::uint64_t fingerprint, const std::string& packPath,
                                       std::int64_t card, std::string_view reference) const {
    auto place = index_.find(fingerprint);
    if (!place) {
        const auto pack = packs_.find(escapeHistoryField(packPath));
        if (pack == packs_.end()) return {};
        const auto slot = lastGraded_.find({pack->second, card});
        if (slot == lastGraded_.end() ||
            !sameReference(slot->second.reference, escapeHistoryField(trimmed(reference))))
            return {};
        place = index_.find(slot->second.fingerprint);
    }
    const Lineage& found = cards_[*place];
    return {found.history, found.id};
}

ReviewHistory::Found ReviewHistory::of(std::string_view record, const std::string& packPath,
                                       std::int64_t card) const {
    const CardIdentity identity = cardIdentity(record);
    Found found = of(identity.fingerprint, packPath, card, identity.reference);
    // Grades given before the card was known by its classic form name its own record.
    if (!found.lineage) {
        const std::uint64_t own = cardFingerprint(record);
        if (own != identity.fingerprint) found = of(own, packPath, card, identity.reference);
    }
    return found;
}

HistoryFileRead readHistoryFile(const std::string& path, std::int64_t lastDay, const DayOf& dayOf) {
    std::string text;
    try {
        text = readWholeFile(path);
    } catch (const SystemError& e) {
        if (e.error() != ENOENT) return {std::nullopt, e.what()};
    }
    return {ReviewHistory::read(text, lastDay, dayOf, ReviewHistory::Grades::Left), ""};
}

}  // namespace vk::review
