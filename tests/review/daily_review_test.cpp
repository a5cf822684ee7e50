// Today's review day after day: the reverse card's later day over a simulated fortnight, the
// directions asked, the packs a review chooses and the tutorial's instruction cards.
#include "review/daily_review.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "formats/grade_history.h"
#include "records/card_identity.h"
#include "records/pack_record.h"
#include "review/history_reader.h"

#ifndef SAMPLES_DIR
#error "SAMPLES_DIR must name the folder of the sample packs"
#endif

namespace vk::review {
namespace {

constexpr Direction R = Direction::ReferenceToVerse, V = Direction::VerseToReference;

std::int64_t utcDay(std::time_t time) {
    return time / 86400 - (time % 86400 < 0);
}

// A history as the programs write it, grades appended as a review gives them; planned and
// read again as on any day.
class SimulatedDays {
  public:
    explicit SimulatedDays(std::size_t cards, Schedule schedule = leitnerSchedule())
        : cards_(cards), schedule_(std::move(schedule)) {
        text_ = std::string(kHistoryHeader) + "\n";
    }
    void grade(std::size_t card, Direction d, Grade g, std::int64_t day,
               GradeKind kind = GradeKind::Drill) {
        GradeEvent e;
        e.kind = kind;
        e.time = static_cast<std::time_t>(day * 86400 + 12 * 3600 + seconds_++);
        e.pack = "/p/A.PAK";
        e.card = static_cast<std::int64_t>(card) + 1;
        e.fingerprint = 100 + card;
        e.reference = "CARD " + std::to_string(card + 1);
        e.direction = d;
        e.grade = g;
        text_ += historyLine(e);
    }
    DailyReview plan(std::int64_t day, std::size_t newPerDay, Directions asked) const {
        const ReviewHistory history =
            ReviewHistory::read(text_, day, utcDay, {.memoryModel = schedule_.memoryModel()});
        std::vector<CardHistory> histories;
        for (std::size_t c = 0; c < cards_; ++c)
            histories.push_back(history
                                    .of(100 + c, "/p/A.PAK", static_cast<std::int64_t>(c) + 1,
                                        "CARD " + std::to_string(c + 1))
                                    .history);
        return planDailyReview(histories, day, newPerDay, 120, asked, schedule_);
    }
    // The day's review taken as asked, each card graded correct but those in `missed`: each
    // card as R, V or RV, n when new, - when not asked.
    std::string review(std::int64_t day, std::size_t newPerDay, Directions asked,
                       const std::vector<std::size_t>& missed = {}) {
        const DailyReview plan = this->plan(day, newPerDay, asked);
        std::vector<std::string> shown(cards_, "-");
        for (const PlannedCard& p : plan.cards) {
            std::string& s = shown[p.card];
            s.clear();
            for (Direction d : kDirections) {
                if (!p.due[static_cast<int>(d)]) continue;
                s += d == R ? 'R' : 'V';
                const bool miss = std::find(missed.begin(), missed.end(), p.card) != missed.end();
                grade(p.card, d, miss ? Grade::Missed : Grade::Correct, day);
            }
            if (p.isNew) s += 'n';
        }
        std::string out;
        for (const std::string& s : shown) out += (out.empty() ? "" : " ") + s;
        return out;
    }

  private:
    std::size_t cards_;
    Schedule schedule_;
    std::string text_;
    int seconds_ = 0;  // each grade a moment of its own, in the order given
};

constexpr std::int64_t kMonday = 20454;  // 2026-01-05

// A new card is asked one way on its first day, from reference to verse, and its other way
// starts the next day: never minutes after its answer showed the whole card. Started again on
// its first day, the review has nothing more to ask of it.
TEST(DailyReviewDaysTest, ANewCardsSecondDirectionStartsTheNextDay) {
    SimulatedDays history(4);
    // Before the fortnight: card 1 learned both ways long ago (box 3 from the 3rd day before),
    // card 2 drilled only from reference to verse, the day before.
    for (Direction d : kDirections) {
        history.grade(0, d, Grade::Correct, kMonday - 7);
        history.grade(0, d, Grade::Correct, kMonday - 3);
    }
    history.grade(1, R, Grade::Correct, kMonday - 1);
    const char* const expected[] = {
        "- V Rn -",   // card 2's other way, begun the day before; one new card a day
        "RV R V Rn",  // card 3 now the other way, card 4 new
        "- V R V",    // card 4's other way on its second day
        "- - V R",    //
        "- - - V",    //
        "- R - -",    //
        "- V R -",    //
    };
    for (std::int64_t day = 0; day < static_cast<std::int64_t>(std::size(expected)); ++day) {
        EXPECT_EQ(history.review(kMonday + day, 1, Directions::Both), expected[day]) << day;
        // The same day once more: what was just done is not asked again, and no new card's
        // other way either.
        const DailyReview again = history.plan(kMonday + day, 1, Directions::Both);
        EXPECT_TRUE(again.cards.empty()) << day;
        EXPECT_EQ(again.nextDay, kMonday + day + 1) << day;
    }
}

// A new card missed on its first day is asked both ways the next day, and only the day's
// first direction counts among the day's new cards.
TEST(DailyReviewDaysTest, ANewCardMissedComesBothWaysTheNextDay) {
    SimulatedDays history(3);
    EXPECT_EQ(history.review(kMonday, 2, Directions::Both, {0}), "Rn Rn -");
    const DailyReview tuesday = history.plan(kMonday + 1, 2, Directions::Both);
    ASSERT_EQ(tuesday.cards.size(), 3u);
    EXPECT_EQ(tuesday.cards[0].due, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(tuesday.cards[1].due, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(tuesday.cards[2].due, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(tuesday.dueCount, (std::array<std::size_t, 2>{2, 2}));
}

// One direction asked: a new card is asked in it, the other never, and the next review is
// the next day with cards in the direction asked.
TEST(DailyReviewDaysTest, OnlyTheDirectionAsked) {
    for (const Directions asked : {Directions::ReferenceToVerse, Directions::VerseToReference}) {
        const char way = asked == Directions::ReferenceToVerse ? 'R' : 'V';
        const std::string one(1, way), fresh = one + "n";
        SimulatedDays history(2);
        EXPECT_EQ(history.review(kMonday, 1, asked), fresh + " -");
        EXPECT_EQ(history.review(kMonday + 1, 1, asked), "- " + fresh);
        EXPECT_EQ(history.review(kMonday + 2, 1, asked), one + " -");  // box 2 from Monday
        const DailyReview wednesday = history.plan(kMonday + 2, 1, asked);
        EXPECT_TRUE(wednesday.cards.empty());
        EXPECT_EQ(wednesday.nextDay, kMonday + 3);  // card 2, box 2 from Tuesday
        EXPECT_EQ(wednesday.nextCards, 1u);
        // Both ways, the direction never asked is due from the day after the first grades.
        const DailyReview both = history.plan(kMonday + 2, 1, Directions::Both);
        EXPECT_EQ(both.dueCount[asked == Directions::ReferenceToVerse ? 1 : 0], 2u);
    }
}

// A week under FSRS, day by day with the date moved on: a new card begun one way, its other
// way the next day; each first Good (a stability of 2.3 days) due again after 2 days; a miss
// the next day; a card recalled after 7 days (a stability of 21 days) not within the week; the
// new cards a day and a card's second direction kept as under the boxes. Started again on any
// day, the review has nothing more to ask.
TEST(DailyReviewDaysTest, AWeekUnderFsrs) {
    SimulatedDays history(4, Schedule{});
    for (Direction d : kDirections) history.grade(0, d, Grade::Correct, kMonday - 7);
    history.grade(1, R, Grade::Correct, kMonday - 1);
    const struct {
        const char* review;
        std::vector<std::size_t> missed = {};
    } days[] = {
        {"RV V Rn -"},  // card 1 after 7 days; card 2's other way, begun the day before
        {"- R V Rn"},   // card 2 two days after its first Good; card 4 new
        {"- V R V"},    //
        {"- - V R"},    //
        {"- - - V", {3}}, {"- - - V"},  // missed yesterday
        {"- - - -"},
    };
    std::string seen;
    for (std::int64_t day = 0; day < static_cast<std::int64_t>(std::size(days)); ++day) {
        seen += history.review(kMonday + day, 1, Directions::Both, days[day].missed) + "\n";
        EXPECT_TRUE(history.plan(kMonday + day, 1, Directions::Both).cards.empty()) << day;
    }
    std::string expected;
    for (const auto& d : days) expected += std::string(d.review) + "\n";
    EXPECT_EQ(seen, expected);
    // Card 4 from verse to reference, three days after the Good that followed its miss.
    EXPECT_EQ(history.plan(kMonday + 6, 1, Directions::Both).nextDay, kMonday + 8);
}

// A miss and the review's relearning answers the same day (Again, Again, Good) are three
// reviews to FSRS's short-term rule: a stability of 0.35 days, and the Good after them given a
// day more than a Hard would have had, as FSRS's scheduler orders its grades: due in 2 days,
// where a miss alone is due the next day.
TEST(DailyReviewDaysTest, UnderFsrsTheRelearningAnswersAreSameDayReviews) {
    for (const bool relearned : {false, true}) {
        SimulatedDays history(1, Schedule{});
        history.grade(0, R, Grade::Correct, kMonday - 20);
        history.grade(0, R, Grade::Missed, kMonday);
        if (relearned) {
            history.grade(0, R, Grade::Missed, kMonday, GradeKind::Relearn);
            history.grade(0, R, Grade::Correct, kMonday, GradeKind::Relearn);
        }
        const Directions asked = Directions::ReferenceToVerse;
        EXPECT_TRUE(history.plan(kMonday, 1, asked).cards.empty()) << relearned;
        EXPECT_EQ(history.plan(kMonday + 1, 1, asked).cards.empty(), relearned) << relearned;
        EXPECT_EQ(history.plan(kMonday + 2, 1, asked).cards.size(), 1u) << relearned;
    }
}

TEST(PackChoiceTest, ShellPatternsMatchAsTheShellMatchesFileNames) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"MARCH.PAK", "MARCH.PAK", true},
        {"MARCH.PAK", "march.pak", false},  // names are what the folder holds
        {"MARCH.PAK", "MARCH.PAK2", false},
        {"*.PAK", "MARCH.PAK", true},
        {"*.PAK", ".HIDDEN.PAK", false},  // no wildcard matches a leading period
        {".*.PAK", ".HIDDEN.PAK", true},
        {"PS*.PKU", "PSALMS.PKU", true},
        {"PS*.PKU", "PS.PKU", true},
        {"PS*.PKU", "PSALMS.PAK", false},
        {"*A*A*", "ABRACADABRA", true},
        {"*A*A*X", "ABRACADABRA", false},
        {"?.PAK", "A.PAK", true},
        {"?.PAK", "AB.PAK", false},
        {"?.PAK", "Ж.PAK", true},     // a character, not a byte
        {"?.PAK", "\xFF.PAK", true},  // a byte that is not UTF-8 is one of its own
        {"??.PKU", "요한.PKU", true},
        {"[AB]*.PAK", "BOOK.PAK", true},
        {"[AB]*.PAK", "CODE.PAK", false},
        {"[!AB]*.PAK", "CODE.PAK", true},
        {"[^AB]*.PAK", "ACTS.PAK", false},
        {"[A-C]1.PAK", "B1.PAK", true},
        {"[A-C]1.PAK", "D1.PAK", false},
        {"[]]X.PAK", "]X.PAK", true},
        {"[А-Я]*.PKU", "ИОАНН.PKU", true},
        {"[A-]X.PAK", "-X.PAK", true},
        {"[AB.PAK", "[AB.PAK", true},  // without its "]", "[" is a character
        {"\\*.PAK", "*.PAK", true},
        {"\\*.PAK", "A.PAK", false},
        {"*", "", true},
        {"", "A.PAK", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    EXPECT_TRUE(isNamePattern("PS*.PKU"));
    EXPECT_TRUE(isNamePattern("[AB].PAK"));
    EXPECT_FALSE(isNamePattern("MARCH.PAK"));
}

TEST(PackChoiceTest, TheNamedPacksInTheOrderAskedEachOnce) {
    const std::vector<std::string> folder = {"A.PAK", "MARCH.PAK", "PSALMS.PKU", "PSALMS2.PKU",
                                             "TUTORIAL.PAK"};
    EXPECT_EQ(choosePacks(folder, {}).packs, folder);
    const PackChoice choice =
        choosePacks(folder, {"PS*.PKU", "MARCH.PAK", "PSALMS.PKU", "MRACH.PAK", "*.TXT"});
    EXPECT_EQ(choice.packs, (std::vector<std::string>{"PSALMS.PKU", "PSALMS2.PKU", "MARCH.PAK"}));
    EXPECT_EQ(choice.unmatched, (std::vector<std::string>{"MRACH.PAK", "*.TXT"}));
}

// The table of the tutorial's instruction cards is the tutorial shipped: a changed sample
// fails here until the table follows it.
TEST(TutorialTest, TheInstructionCardsAreTheShippedTutorials) {
    std::ifstream in(std::string(SAMPLES_DIR) + "/TUTORIAL.PAK", std::ios::binary);
    const std::string pack{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(pack.size() % kPackRecordLength, 0u);
    ASSERT_EQ(pack.size() / kPackRecordLength, 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string record = pack.substr(k * kPackRecordLength, kPackRecordLength);
        EXPECT_TRUE(isTutorialInstruction(cardIdentity(record).fingerprint)) << k;
        std::string changed = record;
        changed[20] ^= 1;
        EXPECT_FALSE(isTutorialInstruction(cardIdentity(changed).fingerprint)) << k;
    }
    std::ifstream practice(std::string(SAMPLES_DIR) + "/PRACTICE.PAK", std::ios::binary);
    const std::string cards{std::istreambuf_iterator<char>(practice), {}};
    for (std::size_t at = 0; at + kPackRecordLength <= cards.size(); at += kPackRecordLength)
        EXPECT_FALSE(
            isTutorialInstruction(cardIdentity(cards.substr(at, kPackRecordLength)).fingerprint));

    // Reviewed only when the tutorial is asked for alone.
    EXPECT_FALSE(reviewsInstructions(false, 1, 1));  // the whole folder, the tutorial alone in it
    EXPECT_FALSE(reviewsInstructions(true, 2, 1));   // named among others, as *.PAK names it
    EXPECT_TRUE(reviewsInstructions(true, 1, 1));
    EXPECT_TRUE(reviewsInstructions(true, 2, 2));  // a copy of it beside it
    EXPECT_FALSE(reviewsInstructions(true, 0, 0));
}

}  // namespace
}  // namespace vk::review
