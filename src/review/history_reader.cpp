#include "review/history_reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "platform/piece_file.h"
#include "platform/safe_file.h"
#include "records/card_identity.h"

namespace vk::review {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// A place (pack number, card number) is one key of a KeyIndex: the card in the low bits
// (no pack is 2^40 records long), the pack above them. A place past either, which only a
// made-up history holds, goes into a map.
constexpr int kCardBits = 40;
constexpr std::int64_t kCardsInKey = std::int64_t{1} << kCardBits;
constexpr std::uint32_t kPacksInKey = std::uint32_t{1} << (64 - kCardBits);
// What is read of a file at a time: a short history in one short piece, a long one soon in
// pieces of the largest size.
constexpr std::size_t kFirstPiece = 4 << 10;
constexpr std::size_t kPiece = 256 << 10;
// No line a program writes comes near this (a pack's path has at most 4,096 bytes): a
// longer one is damage, passed over without being held.
constexpr std::size_t kLongestLine = 1 << 20;

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool blankOrHeader(std::string_view line) {
    return line.empty() || line == "\r" || isHistoryHeader(line);
}

// Texts looked up by views, without making a string of each.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>()(text);
    }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// The lines of a history from its start, a piece at a time, up to `end`: a second reading
// stops where the first one did, whatever was written after.
class LineReader {
  public:
    explicit LineReader(const ReadPiece& readPiece,
                        std::uint64_t end = std::numeric_limits<std::uint64_t>::max())
        : readPiece_(readPiece), end_(end) {}

    struct Line {
        std::string_view text;  // without its newline; valid until the next line
        bool tooLong = false;   // its text is not there then
    };
    std::optional<Line> next();

    // Where the reading ended, once next() gave nothing.
    std::uint64_t end() const { return end_; }

  private:
    bool readMore();
    const ReadPiece& readPiece_;
    std::uint64_t end_;
    std::uint64_t offset_ = 0;  // of the byte after the buffer's last
    std::string buffer_;
    std::size_t begin_ = 0;    // of the line being read
    std::size_t scanned_ = 0;  // up to here it has no newline
    std::size_t filled_ = 0;
    std::size_t piece_ = kFirstPiece;
};

std::optional<LineReader::Line> LineReader::next() {
    bool tooLong = false;  // and what was read of it let go
    std::size_t end;
    while (true) {
        const std::string_view unread(buffer_.data() + scanned_, filled_ - scanned_);
        if (const std::size_t newline = unread.find('\n'); newline != std::string_view::npos) {
            end = scanned_ + newline;
            scanned_ = end + 1;
            break;
        }
        scanned_ = filled_;
        if (filled_ - begin_ > kLongestLine) {
            tooLong = true;
            begin_ = filled_;
        }
        if (!readMore()) {
            if (begin_ == filled_ && !tooLong) return std::nullopt;
            end = filled_;
            break;
        }
    }
    const std::string_view text = std::string_view(buffer_).substr(begin_, end - begin_);
    begin_ = scanned_;
    if (tooLong || text.size() > kLongestLine) return Line{{}, true};
    return Line{text, false};
}

bool LineReader::readMore() {
    // The line being read goes to the front; the buffer grows only for a line longer than
    // a piece.
    std::memmove(buffer_.data(), buffer_.data() + begin_, filled_ - begin_);
    scanned_ -= begin_;
    filled_ -= begin_;
    begin_ = 0;
    if (buffer_.size() < filled_ + piece_) buffer_.resize(filled_ + piece_);
    const std::size_t got =
        offset_ < end_
            ? readPiece_(offset_, buffer_.data() + filled_,
                         static_cast<std::size_t>(std::min<std::uint64_t>(piece_, end_ - offset_)))
            : 0;
    if (got == 0) {
        end_ = offset_;
        return false;
    }
    offset_ += got;
    filled_ += got;
    piece_ = std::min(kPiece, 2 * piece_);
    return true;
}

// A grade as the fold takes it; the reference (escaped, blanks at either end left out)
// stays where it was read.
struct ReadGrade {
    std::time_t time;
    std::uint64_t fingerprint;
    std::string_view reference;
    std::uint32_t slot;  // the pack path and card number it was graded at
    Direction direction;
    GradeKind kind;
    Grade grade;
};

// A grade earlier than one before it in the file, set aside by the first reading for the
// second in four words: its reference is one of the distinct ones kept.
struct KeptGrade {
    std::time_t time;
    std::uint64_t fingerprint;
    const std::string* reference;
    std::uint32_t slot;
    std::uint8_t direction, kind, grade;

    KeptGrade(const ReadGrade& g, const std::string& kept)
        : time(g.time),
          fingerprint(g.fingerprint),
          reference(&kept),
          slot(g.slot),
          direction(static_cast<std::uint8_t>(g.direction)),
          kind(static_cast<std::uint8_t>(g.kind)),
          grade(static_cast<std::uint8_t>(g.grade)) {}
    ReadGrade read() const {
        return {time,
                fingerprint,
                *reference,
                slot,
                static_cast<Direction>(direction),
                static_cast<GradeKind>(kind),
                static_cast<Grade>(grade)};
    }
};

}  // namespace

std::size_t ReviewHistory::KeyIndex::home(std::uint64_t key) const {
    // Fibonacci hashing, the product's top bits: every bit of the key moves them, so small
    // fingerprints (of tests) and places that differ in their pack alone spread as well as
    // real fingerprints.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
}

void ReviewHistory::KeyIndex::grow() {
    std::vector<std::uint64_t> keys = std::move(keys_);
    std::vector<std::uint32_t> places = std::move(places_);
    keys_.assign(std::max<std::size_t>(64, keys.size() * 2), 0);
    places_.assign(keys_.size(), kNone);
    shift_ = 64 - std::countr_zero(keys_.size());
    used_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (places[i] != kNone) insert(keys[i], places[i]);
}

std::pair<std::uint32_t, bool> ReviewHistory::KeyIndex::insert(std::uint64_t key,
                                                               std::uint32_t next) {
    if (2 * (used_ + 1) > keys_.size()) grow();
    for (std::size_t i = home(key);; i = (i + 1) & (keys_.size() - 1)) {
        if (places_[i] == kNone) {
            keys_[i] = key;
            places_[i] = next;
            ++used_;
            return {next, true};
        }
        if (keys_[i] == key) return {places_[i], false};
    }
}

std::optional<std::uint32_t> ReviewHistory::KeyIndex::find(std::uint64_t key) const {
    if (keys_.empty()) return std::nullopt;
    for (std::size_t i = home(key);; i = (i + 1) & (keys_.size() - 1)) {
        if (places_[i] == kNone) return std::nullopt;
        if (keys_[i] == key) return places_[i];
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

// Grades must be taken in time order, and a history put together from two machines may not
// be in it. Sorting the whole file would hold every line. Instead the first reading applies
// the grades while they come in order, so that a file one program wrote is read once, and
// sets aside, in a few words each, every grade earlier than the latest before it. The
// grades left in the file are in order (each as late as every one before it); so a second
// reading, only when something was set aside, takes them from the file again, each after
// the grades set aside that are earlier than it. That is where a stable sort by time puts
// them, since a grade left that is as early as one set aside comes before it in the file.
// Memory goes with the cards and the grades out of order, never with the lines in order.
struct ReviewHistory::Reading {
    Reading(ReviewHistory& history, std::int64_t lastDay, const DayOf& dayOf,
            const Options& options)
        : history_(history),
          lastDay_(lastDay),
          dayOf_(dayOf),
          grades_(options.grades),
          model_(options.memoryModel),
          keepReviews_(options.reviews) {}

    void readFirst(LineReader& lines);
    bool inOrder() const { return kept_.empty(); }
    void readAgain(LineReader& lines);
    void finish();

  private:
    struct Last {
        bool graded = false;
        std::uint64_t fingerprint = 0;
        std::string reference;  // escaped, trimmed
    };

    // A grade of the latest moment of the fold, and what its card was before it.
    struct Undoable {
        std::uint64_t fingerprint;
        std::uint32_t slot;
        std::uint32_t place;  // of its lineage, in cards_
        Direction direction;
        Grade grade;
        bool counted;   // whether it moved the boxes (a relearning answer did not)
        bool reviewed;  // whether it was a review to FSRS
        Leitner before;
        fsrs::CardMemory memoryBefore;
        std::optional<std::int64_t> firstDayBefore;
    };

    std::optional<ReadGrade> gradeOf(std::string_view line);
    std::uint32_t placeOf(std::string_view pack, std::int64_t card);
    std::uint32_t packNumberOf(std::string_view pack);
    void apply(const ReadGrade& g);
    void remember(const Undoable& grade, std::time_t time);
    void takeBack(const ReadGrade& undo);
    Lineage& lineageOf(const ReadGrade& g);
    void mark(const GradeMark& mark);
    void unmark(const ReadGrade& undo, std::uint32_t lineage);
    void keep(const ReadGrade& g);
    void addReview(std::uint32_t place, Direction d, std::int64_t day, Grade given);
    void dropReview(std::uint32_t place, Direction d, Grade given);
    void countDay(std::int64_t day);
    void uncountDay(std::int64_t day);

    ReviewHistory& history_;
    const std::int64_t lastDay_;
    const DayOf& dayOf_;
    const Grades grades_;
    const fsrs::Model* const model_;
    const bool keepReviews_;

    // Paths and places (pack, card number) are numbered as they first turn up; a run of
    // grades of one pack costs one comparison a line, a place a probe or two of an index
    // as large as the places graded (not as the highest card number).
    TextMap<std::uint32_t> packNumbers_;
    const std::pair<const std::string, std::uint32_t>* lastPack_ = nullptr;
    KeyIndex places_;
    std::unordered_map<SlotKey, std::uint32_t, SlotHash> farSlots_;
    std::vector<SlotKey> slots_;

    // The fold: what was graded last at each place, and how far it went.
    std::vector<Last> last_;
    std::uint32_t lineages_ = 0;
    bool pastLastDay_ = false;
    std::size_t firstRecent_ = 0;  // of the marks, the first of the last kRecentDays days
    // An undo names the moment of the grade it takes back and follows it in time order, so
    // that only the grades of the latest moment taken can be taken back: these are kept with
    // what they changed. A program gives a grade or two a second; of a made-up history of
    // many at one moment the latest kUndoable are kept.
    static constexpr std::size_t kUndoable = 64;
    std::vector<Undoable> undoable_;
    std::time_t undoableTime_ = std::numeric_limits<std::time_t>::min();

    std::time_t latest_ = std::numeric_limits<std::time_t>::min();
    std::vector<KeptGrade> kept_;
    TextSet keptReferences_;
};

void ReviewHistory::Reading::readFirst(LineReader& lines) {
    for (std::size_t number = 1; const auto line = lines.next(); ++number) {
        if (!line->tooLong && blankOrHeader(line->text)) continue;
        const auto grade = line->tooLong ? std::nullopt : gradeOf(line->text);
        if (!grade) {
            history_.damagedLines_.push_back(number);
        } else if (grade->time < latest_) {
            keep(*grade);
        } else {
            latest_ = grade->time;
            if (inOrder()) apply(*grade);
        }
    }
}

void ReviewHistory::Reading::readAgain(LineReader& lines) {
    history_.index_ = {};
    history_.cards_.clear();
    history_.reviews_.clear();
    history_.grades_.clear();
    history_.days_.clear();
    last_.clear();
    lineages_ = 0;
    pastLastDay_ = false;
    firstRecent_ = 0;
    undoable_.clear();
    undoableTime_ = std::numeric_limits<std::time_t>::min();
    std::stable_sort(kept_.begin(), kept_.end(),
                     [](const KeptGrade& a, const KeptGrade& b) { return a.time < b.time; });
    auto kept = kept_.cbegin();
    std::time_t latest = std::numeric_limits<std::time_t>::min();
    while (const auto line = lines.next()) {
        const auto grade = line->tooLong ? std::nullopt : gradeOf(line->text);
        if (!grade || grade->time < latest) continue;  // no grade, or one set aside
        latest = grade->time;
        for (; kept != kept_.cend() && kept->time < grade->time; ++kept) apply(kept->read());
        apply(*grade);
    }
    for (; kept != kept_.cend(); ++kept) apply(kept->read());
}

void ReviewHistory::Reading::finish() {
    std::vector<GradeMark>& marks = history_.grades_;
    marks.erase(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(firstRecent_));
    // Moved, not copied: a history of many packs holds their paths once.
    lastPack_ = nullptr;
    while (!packNumbers_.empty()) {
        auto pack = packNumbers_.extract(packNumbers_.begin());
        history_.packs_.emplace(std::move(pack.key()), pack.mapped());
    }
    for (std::size_t i = 0; i < last_.size(); ++i)
        if (last_[i].graded)
            history_.lastGraded_.emplace(
                slots_[i], LastGraded{last_[i].fingerprint, std::move(last_[i].reference)});
}

// A line read: nothing for one that is no grade (damaged, blank or the header).
std::optional<ReadGrade> ReviewHistory::Reading::gradeOf(std::string_view line) {
    const auto view = viewHistoryLine(line);
    if (!view) return std::nullopt;
    return ReadGrade{view->time,
                     view->fingerprint,
                     trimmed(view->reference),
                     placeOf(view->pack, view->card),
                     view->direction,
                     view->kind,
                     view->grade};
}

std::uint32_t ReviewHistory::Reading::placeOf(std::string_view pack, std::int64_t card) {
    const SlotKey key{packNumberOf(pack), card};
    const auto next = static_cast<std::uint32_t>(slots_.size());
    const std::uint32_t slot =
        key.pack < kPacksInKey && card >= 0 && card < kCardsInKey
            ? places_
                  .insert(std::uint64_t{key.pack} << kCardBits | static_cast<std::uint64_t>(card),
                          next)
                  .first
            : farSlots_.try_emplace(key, next).first->second;
    if (slot == next) slots_.push_back(key);
    return slot;
}

std::uint32_t ReviewHistory::Reading::packNumberOf(std::string_view pack) {
    if (lastPack_ && lastPack_->first == pack) return lastPack_->second;
    auto at = packNumbers_.find(pack);
    if (at == packNumbers_.end())
        at = packNumbers_.emplace(pack, static_cast<std::uint32_t>(packNumbers_.size())).first;
    lastPack_ = &*at;
    return at->second;
}

void ReviewHistory::Reading::apply(const ReadGrade& g) {
    if (pastLastDay_) return;
    const std::int64_t day = dayOf_(g.time);
    if (day > lastDay_) {
        pastLastDay_ = true;  // and so are all after it
        return;
    }
    if (g.kind == GradeKind::Undo) {
        takeBack(g);
        return;
    }
    if (!countsForSchedule(g.kind, g.grade)) {
        // A relearning answer leaves the boxes as they are and is a review on the same day to
        // FSRS; it may be taken back as the latest grade.
        if (const auto place = history_.index_.find(g.fingerprint)) {
            CardHistory& card = history_.cards_[*place].history;
            const fsrs::CardMemory before = card.memoryIn(g.direction);
            const bool reviewed = card.grade(g.direction, g.kind, g.grade, day, model_);
            if (reviewed) addReview(*place, g.direction, day, g.grade);
            remember({g.fingerprint,
                      g.slot,
                      *place,
                      g.direction,
                      g.grade,
                      false,
                      reviewed,
                      {},
                      before,
                      {}},
                     g.time);
        }
        return;
    }
    Lineage& card = lineageOf(g);
    const auto place = static_cast<std::uint32_t>(&card - history_.cards_.data());
    Undoable given{g.fingerprint,
                   g.slot,
                   place,
                   g.direction,
                   g.grade,
                   true,
                   false,
                   card.history.in(g.direction),
                   card.history.memoryIn(g.direction),
                   card.history.firstDay};
    given.reviewed = card.history.grade(g.direction, g.kind, g.grade, day, model_);
    remember(given, g.time);
    if (given.reviewed) addReview(place, g.direction, day, g.grade);
    Last& last = last_[g.slot];
    last.graded = true;
    last.fingerprint = g.fingerprint;
    if (last.reference != g.reference) last.reference.assign(g.reference);
    if (grades_ == Grades::Kept) {
        mark({g.time, day, g.fingerprint, card.id, g.direction, g.kind, g.grade});
        countDay(day);
    }
}

void ReviewHistory::Reading::addReview(std::uint32_t place, Direction d, std::int64_t day,
                                       Grade given) {
    if (!keepReviews_) return;
    if (history_.reviews_.size() <= place) history_.reviews_.resize(history_.cards_.size());
    history_.reviews_[place][static_cast<int>(d)].push_back({day, *fsrs::ratingOf(given)});
}

// The review of a grade taken back is among the last of its card and direction: those of its
// moment, all on one day, alike but for their rating.
void ReviewHistory::Reading::dropReview(std::uint32_t place, Direction d, Grade given) {
    if (!keepReviews_ || history_.reviews_.size() <= place) return;
    fsrs::CardReviews& reviews = history_.reviews_[place][static_cast<int>(d)];
    const fsrs::Rating rating = *fsrs::ratingOf(given);
    for (std::size_t i = reviews.size(); i-- > 0;)
        if (reviews[i].rating == rating) {
            reviews.erase(reviews.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ReviewHistory::Reading::countDay(std::int64_t day) {
    std::vector<DayCount>& days = history_.days_;
    if (days.empty() || days.back().day != day)
        days.push_back({day, 1});
    else
        ++days.back().grades;
}

void ReviewHistory::Reading::uncountDay(std::int64_t day) {
    std::vector<DayCount>& days = history_.days_;
    if (days.empty() || days.back().day != day) return;
    if (--days.back().grades == 0) days.pop_back();
}

void ReviewHistory::Reading::remember(const Undoable& grade, std::time_t time) {
    if (time != undoableTime_) {
        undoable_.clear();
        undoableTime_ = time;
    }
    if (undoable_.size() == kUndoable) undoable_.erase(undoable_.begin());
    undoable_.push_back(grade);
}

// The latest grade the undo names goes back to what it found, as if it had never been given.
// An undo that names no such grade changes nothing.
void ReviewHistory::Reading::takeBack(const ReadGrade& undo) {
    if (undo.time != undoableTime_) return;
    for (std::size_t i = undoable_.size(); i-- > 0;) {
        const Undoable& given = undoable_[i];
        if (given.fingerprint != undo.fingerprint || given.slot != undo.slot ||
            given.direction != undo.direction || given.grade != undo.grade)
            continue;
        Lineage& card = history_.cards_[given.place];
        card.history.memoryIn(given.direction) = given.memoryBefore;
        if (given.reviewed) dropReview(given.place, given.direction, given.grade);
        if (given.counted) {
            card.history.in(given.direction) = given.before;
            card.history.firstDay = given.firstDayBefore;
            if (grades_ == Grades::Kept) {
                unmark(undo, card.id);
                uncountDay(dayOf_(undo.time));
            }
        }
        undoable_.erase(undoable_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

ReviewHistory::Lineage& ReviewHistory::Reading::lineageOf(const ReadGrade& g) {
    if (last_.size() <= g.slot) last_.resize(slots_.size());
    std::vector<Lineage>& cards = history_.cards_;
    const auto [place, first] =
        history_.index_.insert(g.fingerprint, static_cast<std::uint32_t>(cards.size()));
    if (first) {
        // A fingerprint never graded where another was, under the same reference: the card
        // was corrected there, and its grades go on from the old one's.
        const Last& before = last_[g.slot];
        if (before.graded && sameReference(before.reference, g.reference)) {
            const std::uint32_t from = *history_.index_.find(before.fingerprint);
            const Lineage taken = cards[from];
            cards.push_back(taken);
            // Its reviews go on from the old one's, each review once for the fit.
            std::vector<std::array<fsrs::CardReviews, 2>>& reviews = history_.reviews_;
            if (keepReviews_ && from < reviews.size()) {
                reviews.resize(cards.size());
                reviews[place] = std::move(reviews[from]);
                reviews[from] = {};
            }
        } else {
            cards.push_back({{}, lineages_++});
        }
    }
    return cards[place];
}

// The marks come in time order: those too old for the last kRecentDays days leave from the
// front, a half of the list at a time.
void ReviewHistory::Reading::mark(const GradeMark& mark) {
    std::vector<GradeMark>& marks = history_.grades_;
    marks.push_back(mark);
    while (marks[firstRecent_].day <= mark.day - kRecentDays) ++firstRecent_;
    if (2 * firstRecent_ > marks.size()) {
        marks.erase(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(firstRecent_));
        firstRecent_ = 0;
    }
}

// The mark of the grade taken back is among the latest, those of its moment.
void ReviewHistory::Reading::unmark(const ReadGrade& undo, std::uint32_t lineage) {
    std::vector<GradeMark>& marks = history_.grades_;
    for (std::size_t i = marks.size(); i-- > firstRecent_;) {
        const GradeMark& m = marks[i];
        if (m.time != undo.time) return;
        if (m.fingerprint == undo.fingerprint && m.lineage == lineage &&
            m.direction == undo.direction && m.grade == undo.grade) {
            marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void ReviewHistory::Reading::keep(const ReadGrade& g) {
    const auto reference = keptReferences_.emplace(g.reference).first;
    kept_.emplace_back(g, *reference);
}

ReviewHistory ReviewHistory::read(const ReadPiece& readPiece, std::int64_t lastDay,
                                  const DayOf& dayOf, const Options& options) {
    ReviewHistory history;
    Reading reading(history, lastDay, dayOf, options);
    LineReader lines(readPiece);
    reading.readFirst(lines);
    if (!reading.inOrder()) {
        LineReader again(readPiece, lines.end());
        reading.readAgain(again);
    }
    reading.finish();
    return history;
}

ReviewHistory ReviewHistory::read(std::string_view text, std::int64_t lastDay, const DayOf& dayOf,
                                  const Options& options) {
    const ReadPiece fromText = [text](std::uint64_t offset, char* into, std::size_t count) {
        if (offset >= text.size()) return std::size_t{0};
        const std::string_view piece = text.substr(static_cast<std::size_t>(offset), count);
        std::memcpy(into, piece.data(), piece.size());
        return piece.size();
    };
    return read(fromText, lastDay, dayOf, options);
}

std::vector<fsrs::CardReviews> ReviewHistory::reviews() const {
    std::vector<fsrs::CardReviews> all;
    for (const auto& card : reviews_)
        for (const fsrs::CardReviews& direction : card)
            if (!direction.empty()) all.push_back(direction);
    return all;
}

ReviewHistory::Found ReviewHistory::of(std::uint64_t fingerprint, const std::string& packPath,
                                       std::int64_t card, std::string_view reference) const {
    // A fingerprint whose every grade was taken back is as one never graded.
    const auto graded = [this](std::optional<std::uint32_t> place) {
        return place && cards_[*place].history.everGraded() ? place : std::nullopt;
    };
    auto place = graded(index_.find(fingerprint));
    if (!place) {
        const auto pack = packs_.find(escapeHistoryField(packPath));
        if (pack == packs_.end()) return {};
        const auto slot = lastGraded_.find({pack->second, card});
        if (slot == lastGraded_.end() ||
            !sameReference(slot->second.reference, escapeHistoryField(trimmed(reference))))
            return {};
        place = graded(index_.find(slot->second.fingerprint));
        if (!place) return {};
    }
    const Lineage& found = cards_[*place];
    return {found.history, found.id};
}

ReviewHistory::Found ReviewHistory::of(const CardIdentity& identity, const std::string& packPath,
                                       std::int64_t card) const {
    Found found = of(identity.fingerprint, packPath, card, identity.reference);
    // Grades given before the card was known by its classic form name its own record.
    if (!found.lineage && identity.ownFingerprint != identity.fingerprint)
        found = of(identity.ownFingerprint, packPath, card, identity.reference);
    return found;
}

HistoryFileRead readHistoryFile(const std::string& path, std::int64_t lastDay, const DayOf& dayOf) {
    return readHistoryFile(path, lastDay, dayOf, {.grades = ReviewHistory::Grades::Left},
                           HistorySource::Kept);
}

HistoryFileRead readHistoryFile(const std::string& path, std::int64_t lastDay, const DayOf& dayOf,
                                const ReviewHistory::Options& options, HistorySource source,
                                const std::function<void()>& betweenPieces) {
    try {
        PieceFile file(path, source == HistorySource::Kept ? PieceFile::Source::Kept
                                                           : PieceFile::Source::Named);
        const ReadPiece fromFile = [&](std::uint64_t offset, char* into, std::size_t count) {
            if (betweenPieces) betweenPieces();
            return file.read(offset, into, count);
        };
        if (file.rereadable()) return {ReviewHistory::read(fromFile, lastDay, dayOf, options), ""};
        std::string text;
        std::string piece(kPiece, '\0');
        while (const std::size_t got = fromFile(text.size(), piece.data(), piece.size()))
            text.append(piece, 0, got);
        return {ReviewHistory::read(text, lastDay, dayOf, options), ""};
    } catch (const SystemError& e) {
        if (e.error() == ENOENT && source == HistorySource::Kept)
            return {ReviewHistory::read(std::string_view(), lastDay, dayOf, options), ""};
        return {std::nullopt, e.what()};
    }
}

}  // namespace vk::review
