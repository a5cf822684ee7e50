// The real binary killed with SIGKILL at random moments of card entry. A kill gives the
// program no chance to tidy up, so what is on disk afterwards is exactly what its writes
// had put there: every card it told the user it had saved, never half a record.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "records/pack_record.h"

namespace vk::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 50;
constexpr std::uint64_t kDefaultSeed = 0x5eed2c0ffeeULL;
const std::string kPack = "CRASH.PAK";
const std::string kCardTitle = kPack + " - Scripture Card # ";
constexpr int kFieldWidths[7] = {kReferenceWidth, kVerseWidth, kVerseWidth, kVerseWidth,
                                 kVerseWidth,     kVerseWidth, kVerseWidth};

std::uint64_t chosenSeed() {
    const char* text = std::getenv("VK_CRASH_SEED");
    if (text == nullptr || *text == '\0') return kDefaultSeed;
    return std::strtoull(text, nullptr, 0);
}

// mt19937_64 is defined to the bit by the standard and the reduction below is plain
// arithmetic, so a seed replays the same kills with any compiler and library.
class Dice {
  public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

  private:
    std::mt19937_64 engine_;
};

void pause(int ms) {
    if (ms > 0) ::usleep(static_cast<useconds_t>(ms) * 1000);
}

std::string header(std::int64_t card) {
    return kCardTitle + std::to_string(card) + " ";
}

int occurrences(const std::string& text, const std::string& wanted) {
    int n = 0;
    for (auto at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) ++n;
    return n;
}

// Field text as a user might type it: empty, a few characters, or the whole width, which
// ends the field without Enter. The separator is left out because fields refuse it.
std::string fieldText(Dice& dice, int width) {
    const int shape = dice.below(10);
    const int length = shape == 0 ? 0 : shape == 1 ? width : 1 + dice.below(width - 1);
    std::string text;
    while (static_cast<int>(text.size()) < length) {
        const char c = static_cast<char>(' ' + dice.below(95));
        if (c != kLineSeparator) text += c;
    }
    return text;
}

std::string keysFor(const std::string& text, int width) {
    return static_cast<int>(text.size()) < width ? text + "\r" : text;
}

struct Card {
    std::array<std::string, 7> fields;  // the reference, then the six verse lines
    int retyped = 0;                    // the line (1-7) corrected after answering N, or 0
    std::string correction;

    std::string record() const {
        std::array<std::string, 7> final = fields;
        if (retyped != 0) final[retyped - 1] = correction;
        return buildRecord(final[0], {final[1], final[2], final[3], final[4], final[5], final[6]});
    }
};

// Keys sent in one go, and what the screen shows once the program has handled them.
struct Step {
    std::string keys;
    std::string what;
    std::function<bool(const PtyTerminal&)> handled;  // empty: nothing to wait for
    bool confirms = false;                            // the Y that writes the card
};

std::vector<Step> stepsFor(const Card& card, std::int64_t number, bool more) {
    std::vector<Step> steps;
    const std::string at = " of card " + std::to_string(number);
    for (int f = 0; f < 7; ++f) {
        Step step{keysFor(card.fields[f], kFieldWidths[f]), "line " + std::to_string(f + 1) + at,
                  nullptr};
        if (f == 6)
            step.handled = [](const PtyTerminal& t) {
                return occurrences(t.dump(), "Is everything correct ?  (Y/N)?") == 1;
            };
        steps.push_back(step);
    }
    if (card.retyped != 0) {
        steps.push_back({"n", "the N to correct" + at, [](const PtyTerminal& t) {
                             return t.dump().find("Enter Line Number to Edit >>> ") !=
                                    std::string::npos;
                         }});
        steps.push_back({std::to_string(card.retyped), "the line number to correct" + at, nullptr});
        steps.push_back({keysFor(card.correction, kFieldWidths[card.retyped - 1]),
                         "the corrected line" + at, [](const PtyTerminal& t) {
                             // Asked again on row 24, below the line typed again.
                             return t.text(24, 1, 32) == "Is everything correct ?  (Y/N)? ";
                         }});
    }
    steps.push_back({"y", "the Y confirming" + at,
                     [](const PtyTerminal& t) {
                         return t.dump().find("Any more verses  (Y/N)?") != std::string::npos;
                     },
                     true});
    if (more)
        steps.push_back({"y", "the Y for more verses after" + at, [number](const PtyTerminal& t) {
                             return t.text(1, 1, static_cast<int>(header(number + 1).size())) ==
                                    header(number + 1);
                         }});
    else
        steps.push_back({"n", "the N for no more verses after" + at, [](const PtyTerminal& t) {
                             return t.text(4, 33, 17) == "E D I T   M E N U";
                         }});
    return steps;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-crash-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // From the title to the first empty card of the pack, which must follow the records
    // already in it.
    void openPack(PtyTerminal& term, std::int64_t nextCard) {
        term.start(VERSEKIT_BINARY, dir_.string());
        ASSERT_TRUE(term.waitForText(25, 30, "Press Any Key to Continue")) << term.dump();
        term.send("x");
        ASSERT_TRUE(term.waitForText(25, 32, "Press Your Selection")) << term.dump();
        term.send("4");
        ASSERT_TRUE(term.waitForText(4, 33, "E D I T   M E N U")) << term.dump();
        term.send("2");
        ASSERT_TRUE(term.waitUntil([&] {
            return term.dump().find("Packet to Edit: ") != std::string::npos;
        })) << term.dump();
        term.send(kPack + "\r");
        ASSERT_TRUE(term.waitForText(1, 1, header(nextCard))) << term.dump();
    }

    fs::path dir_;
};

// One pack grows across all the rounds, so each restart also reads back what the kills
// left behind and must carry on numbering after it.
TEST_F(CrashTest, EveryCardReportedSavedSurvivesAKillAndNoRecordIsTorn) {
    const std::uint64_t seed = chosenSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (replay with VK_CRASH_SEED=" + std::to_string(seed) + ")");
    Dice dice(seed);
    std::vector<std::string> onDisk;  // the records the pack is known to hold

    for (int round = 1; round <= kRounds; ++round) {
        const auto base = static_cast<std::int64_t>(onDisk.size());
        const int cardCount = 1 + dice.below(3);
        const bool leavesCleanly = dice.chance(15);
        std::vector<std::string> expected = onDisk;
        std::vector<Step> steps;
        for (int c = 0; c < cardCount; ++c) {
            Card card;
            for (int f = 0; f < 7; ++f) card.fields[f] = fieldText(dice, kFieldWidths[f]);
            if (dice.chance(20)) {
                card.retyped = 1 + dice.below(7);
                card.correction = fieldText(dice, kFieldWidths[card.retyped - 1]);
            }
            expected.push_back(card.record());
            const bool more = c + 1 < cardCount || !leavesCleanly;
            for (auto& step : stepsFor(card, base + c + 1, more)) steps.push_back(step);
        }

        // Half the kills land on a confirming Y, where the write happens; the others
        // anywhere, a field's keys most often.
        int killStep = dice.below(static_cast<int>(steps.size()));
        if (dice.chance(50)) {
            std::vector<int> confirming;
            for (int i = 0; i < static_cast<int>(steps.size()); ++i)
                if (steps[i].confirms) confirming.push_back(i);
            killStep = confirming[dice.below(static_cast<int>(confirming.size()))];
        }
        const Step& last = steps[killStep];
        const int keyCount = static_cast<int>(last.keys.size());
        const int cut = last.confirms && dice.chance(80) ? keyCount : dice.below(keyCount + 1);
        const bool waitFirst = cut == keyCount && last.handled && dice.chance(35);
        const int split = cut > 1 && dice.chance(50) ? 1 + dice.below(cut - 1) : cut;
        const int splitPause = dice.below(31);
        const int finalPause = dice.chance(30) ? 0 : dice.below(31);

        std::ostringstream moment;
        moment << "round " << round << ", " << base << " records before it, killed after " << cut
               << " of the " << keyCount << " keys of " << last.what;
        if (split < cut)
            moment << " (sent as " << split << " then the rest " << splitPause << " ms later)";
        if (waitFirst) moment << " once the screen showed them handled";
        moment << ", " << finalPause << " ms after the last send";
        SCOPED_TRACE(moment.str());

        auto term = std::make_unique<PtyTerminal>();
        openPack(*term, base + 1);
        if (HasFatalFailure()) return;

        std::int64_t reported = base;   // cards whose confirmation reached the screen
        std::int64_t confirmed = base;  // cards whose confirming Y was sent
        for (int i = 0; i < killStep; ++i) {
            term->send(steps[i].keys);
            if (steps[i].handled) {
                ASSERT_TRUE(term->waitUntil([&] { return steps[i].handled(*term); }))
                    << "waiting for " << steps[i].what << " to be handled\n"
                    << term->dump();
            }
            if (steps[i].confirms) reported = ++confirmed;
        }
        term->send(last.keys.substr(0, static_cast<std::size_t>(split)));
        if (split < cut) {
            pause(splitPause);
            term->send(last.keys.substr(static_cast<std::size_t>(split),
                                        static_cast<std::size_t>(cut - split)));
        }
        if (last.confirms && cut == 1) ++confirmed;
        if (waitFirst) {
            ASSERT_TRUE(term->waitUntil([&] { return last.handled(*term); }))
                << "waiting for " << last.what << " to be handled\n"
                << term->dump();
            if (last.confirms) reported = confirmed;
        }
        pause(finalPause);
        term->signal(SIGKILL);
        ASSERT_EQ(term->waitExit(), 128 + SIGKILL) << "the program ended before the kill\n"
                                                   << term->dump();

        // The output drained after the kill may show a confirmation the test never waited
        // for: the program printed it, so the card had been written by then.
        const std::string screen = term->dump();
        if (screen.find("Any more verses") != std::string::npos &&
            screen.rfind(kCardTitle, 0) == 0) {
            const auto number = std::stoll(screen.substr(kCardTitle.size()));
            reported = std::max(reported, static_cast<std::int64_t>(number));
        }

        const std::string bytes = readAll(dir_ / kPack);
        ASSERT_EQ(bytes.size() % kPackRecordLength, 0u)
            << "a torn record: " << bytes.size() << " bytes\n"
            << screen;
        const auto records = static_cast<std::int64_t>(bytes.size() / kPackRecordLength);
        ASSERT_GE(records, reported) << "a card reported saved is missing\n" << screen;
        ASSERT_LE(records, confirmed) << "more records than cards confirmed\n" << screen;
        for (std::int64_t r = 0; r < records; ++r)
            ASSERT_EQ(
                bytes.substr(static_cast<std::size_t>(r) * kPackRecordLength, kPackRecordLength),
                expected[static_cast<std::size_t>(r)])
                << "record " << r + 1 << " differs\n"
                << screen;
        expected.resize(static_cast<std::size_t>(records));
        onDisk = expected;
    }
}

}  // namespace
}  // namespace vk::e2e
