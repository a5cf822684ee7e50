// Card entry and a review correction on a disk that fails at each of its calls in turn.
// Whatever call fails, the program either finishes as the user asked or ends on the fatal
// report naming the disk's error, and the pack never loses a confirmed card nor keeps a
// torn one.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "faulty_files.h"
#include "formats/key_text.h"
#include "platform/file_error.h"
#include "platform/record_file.h"
#include "records/pack_record.h"
#include "scenario.h"

namespace vk::test {
namespace {

const std::string kReport = "Hit any key to return to system";
const std::string kEditMenu = "E D I T   M E N U";

// A run that never settles would stall the whole suite without saying which one it was.
class Watchdog {
  public:
    explicit Watchdog(std::string what)
        : what_(std::move(what)), thread_([this] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return ended_; })) {
                  std::fprintf(stderr, "hung: %s\n", what_.c_str());
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

  private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool ended_ = false;
    std::thread thread_;
};

struct Case {
    const char* name;
    Fault swept;                     // struck at its kind's 1st call, then the 2nd, ...
    std::optional<Fault> alongside;  // the same in every run of the case
};

const Case kCases[] = {
    {"write ENOSPC", {Call::Write, 0, Effect::NoSpace}, {}},
    {"write EIO", {Call::Write, 0, Effect::IoError}, {}},
    {"write EINTR", {Call::Write, 0, Effect::Interrupted}, {}},
    {"short write", {Call::Write, 0, Effect::ShortWrite}, {}},
    {"short write, then the disk is full", {Call::Write, 0, Effect::ShortThenFull}, {}},
    {"write of nothing, no error", {Call::Write, 0, Effect::NothingWritten}, {}},
    {"sync ENOSPC", {Call::Sync, 0, Effect::NoSpace}, {}},
    {"sync EIO", {Call::Sync, 0, Effect::IoError}, {}},
    {"sync EINTR", {Call::Sync, 0, Effect::Interrupted}, {}},
    {"read EIO", {Call::Read, 0, Effect::IoError}, {}},
    {"read EINTR", {Call::Read, 0, Effect::Interrupted}, {}},
    {"status EIO", {Call::Status, 0, Effect::IoError}, {}},
    // The cut-back of a torn record is the only truncation; it happens after a write
    // that fills the disk halfway through a record.
    {"truncate EIO after a torn write",
     {Call::Write, 0, Effect::ShortThenFull},
     Fault{Call::Truncate, 1, Effect::IoError}},
    {"truncate EINTR after a torn write",
     {Call::Write, 0, Effect::ShortThenFull},
     Fault{Call::Truncate, 1, Effect::Interrupted}},
};

std::vector<Fault> faultsOf(const Case& c, int k) {
    std::vector<Fault> faults{{c.swept.call, k, c.swept.effect}};
    if (c.alongside) faults.push_back(*c.alongside);
    return faults;
}

// One run of a script on the failing disk.
class FaultyRun {
  public:
    FaultyRun(const Case& c, int k)
        : watchdog_(std::string(c.name) + " at call " + std::to_string(k)),
          faults_(faultsOf(c, k)),
          disk(faults_) {}

    // Types the keys, or presses the key text, unless the fatal report is up already;
    // whether the program is still going.
    bool keys(const std::string& typed) {
        return step([&] { s.type(typed); });
    }
    bool keysUtf8(const std::string& text) {
        return step([&] { s.typeUtf8(text); });
    }
    bool press(const std::string& keyText) {
        return step([&] { s.press(keyText); });
    }
    bool typeCard(const std::string& reference, const std::string& firstLine) {
        if (!keys(reference + "\r") || !keys(firstLine + "\r")) return false;
        for (int k = 0; k < 5; ++k)
            if (!keys("\r")) return false;
        return true;
    }

    bool reported() const { return s.screenText().find(kReport) != std::string::npos; }

    // Whether a fault struck that the program must report.
    bool failed() const {
        for (std::size_t i = 0; i < faults_.size(); ++i)
            if (disk.struck(i) && isFailure(faults_[i].effect)) return true;
        return false;
    }
    bool failedOn(Call call) const {
        for (std::size_t i = 0; i < faults_.size(); ++i)
            if (disk.struck(i) && faults_[i].call == call && isFailure(faults_[i].effect))
                return true;
        return false;
    }

    // The one verdict for every script: an error of the disk is reported with the
    // description of the last one to strike (a failed cut-back outweighs the write it
    // undid), and anything else, an interruption or a short write whose rest went down,
    // is no error at all. The report then ends the program at a key.
    void checkOutcome(bool finished) {
        if (!failed()) {
            EXPECT_TRUE(finished) << s.screenText();
            EXPECT_FALSE(reported()) << s.screenText();
            return;
        }
        ASSERT_TRUE(reported()) << s.screenText();
        int expected = 0;
        for (std::size_t i = 0; i < faults_.size(); ++i)
            if (disk.struck(i) && isFailure(faults_[i].effect))
                expected = errnoOf(faults_[i].effect);
        const std::string description = errorDescription(errorKindFromErrno(expected));
        EXPECT_NE(s.screenText().find(description), std::string::npos) << description << "\n"
                                                                       << s.screenText();
        s.keys("x");
        EXPECT_TRUE(s.ended());
    }

  private:
    template <typename Act>
    bool step(Act act) {
        if (reported() || s.ended()) return false;
        act();
        s.settle();
        return !reported() && !s.ended();
    }

    Watchdog watchdog_;
    std::vector<Fault> faults_;

  public:
    // In this order: the program's thread ends before the real calls come back.
    FaultyFiles disk;
    Scenario s;
};

std::string recordAt(const std::string& bytes, int n) {
    return bytes.substr(static_cast<std::size_t>((n - 1) * kPackRecordLength), kPackRecordLength);
}

// Whether `record` begins as `now` and ends as `before`: a rewrite that stopped part way.
bool isSplice(const std::string& record, const std::string& before, const std::string& now) {
    for (std::size_t cut = 1; cut < record.size(); ++cut)
        if (record == now.substr(0, cut) + before.substr(cut)) return true;
    return false;
}

TEST(RecordFileFaults, CardEntryKeepsEveryConfirmedCardWholeAndNoTornOne) {
    const std::string original = packOf(2);
    std::vector<std::string> cards;
    for (int i = 1; i <= 3; ++i)
        cards.push_back(packRecord("NEW " + std::to_string(i), {"new verse " + std::to_string(i)}));
    for (const Case& c : kCases) {
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(c.name) + " at call " + std::to_string(k));
            FaultyRun run(c, k);
            run.s.writeFile("TWO.PAK", original);
            run.s.start();
            run.s.settle();
            int confirmed = 0;
            bool going = run.keys("x") && run.keys("4") && run.keys("2") && run.keys("TWO.PAK\r");
            for (int i = 1; going && i <= 3; ++i) {
                going = run.typeCard("NEW " + std::to_string(i), "new verse " + std::to_string(i));
                going = going && run.keys("y");
                if (going) confirmed = i;
                going = going && run.keys(i < 3 ? "y" : "n");
            }
            const bool finished = going && run.s.text(4, 33, 17) == kEditMenu;
            run.checkOutcome(finished);

            const std::string bytes = run.s.readFile("TWO.PAK");
            std::string kept = original;
            for (int i = 0; i < confirmed; ++i) kept += cards[i];
            ASSERT_GE(bytes.size(), kept.size());
            EXPECT_EQ(bytes.substr(0, kept.size()), kept);
            const std::string rest = bytes.substr(kept.size());
            if (finished) {
                EXPECT_TRUE(rest.empty());
            } else {
                // The card in hand when the disk failed is there whole (its sync failed)
                // or not at all. Part of it stays only when cutting it off failed too: no
                // call is left that could take it away, and that failure is the one the
                // report names.
                const std::string inHand = confirmed < 3 ? cards[confirmed] : "";
                const bool torn = run.failedOn(Call::Truncate) && !rest.empty() &&
                                  rest.size() < inHand.size() && inHand.starts_with(rest);
                EXPECT_TRUE(rest.empty() || rest == inHand || torn) << rest.size();
            }
            if (!run.disk.struck(0)) break;
        }
    }
}

// A new pack is an entry of its folder only once the folder is synced: it is, once, an
// interrupted sync is made again, and a failing one is the disk's error like any other.
TEST(RecordFileFaults, ANewPackIsSyncedIntoItsFolder) {
    for (const Effect effect : {Effect::Interrupted, Effect::IoError}) {
        const Case c{"folder sync", {Call::FolderSync, 1, effect}, {}};
        SCOPED_TRACE(effect == Effect::IoError ? "EIO" : "EINTR");
        FaultyRun run(c, 1);
        run.s.writeFile("OLD.PAK", packOf(1));
        run.s.start();
        run.s.settle();
        bool going = run.keys("x") && run.keys("4") && run.keys("2") && run.keys("NEW.PAK\r");
        EXPECT_GE(run.disk.calls(Call::FolderSync), 1);
        const int syncs = run.disk.calls(Call::FolderSync);
        going = going && run.typeCard("NEW 1", "new verse 1") && run.keys("y") && run.keys("n");
        going = going && run.keys("2") && run.keys("OLD.PAK\r");
        EXPECT_EQ(run.disk.calls(Call::FolderSync), syncs);  // an existing pack is in its folder
        run.checkOutcome(going && run.s.text(1, 1, 28) == "OLD.PAK - Scripture Card # 2");
        if (effect == Effect::Interrupted) {
            EXPECT_EQ(syncs, 2);
        }
    }
}

// A new Unicode pack is made with its first card: whatever call fails, the pack is there with
// that card whole, or not there at all. A new classic pack is made empty at its name, as it
// always was, and stays so when its first card fails.
TEST(RecordFileFaults, ANewUnicodePackIsMadeWithItsFirstCardOrNotAtAll) {
    const std::string card = unicodeRecord("Ин 3:16", {"Ибо так возлюбил Бог мир,"});
    for (const Case& c : kCases) {
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(c.name) + " at call " + std::to_string(k));
            FaultyRun run(c, k);
            run.s.start();
            run.s.settle();
            bool going = run.keys("x") && run.keys("4") && run.keys("2") && run.keys("NEW.PKU\r");
            going = going && run.keysUtf8("Ин 3:16\rИбо так возлюбил Бог мир,\r\r\r\r\r\r");
            EXPECT_TRUE(!going || !run.s.exists("NEW.PKU"));  // not before its card
            going = going && run.keys("y") && run.keys("n");
            run.checkOutcome(going && run.s.text(4, 33, 17) == kEditMenu);
            if (run.s.exists("NEW.PKU"))
                EXPECT_EQ(run.s.readFile("NEW.PKU"), card);
            else
                EXPECT_TRUE(run.failed());
            if (!run.disk.struck(0)) break;
        }
    }
    const Case full{"write ENOSPC", {Call::Write, 1, Effect::NoSpace}, {}};
    FaultyRun run(full, 1);
    run.s.start();
    run.s.settle();
    const bool going = run.keys("x") && run.keys("4") && run.keys("2") && run.keys("NEW.PAK\r") &&
                       run.typeCard("NEW 1", "new verse 1");
    EXPECT_TRUE(going && run.s.exists("NEW.PAK"));
    EXPECT_FALSE(run.keys("y"));
    run.checkOutcome(false);
    EXPECT_EQ(run.s.readFile("NEW.PAK"), "");
}

// Another program that makes a pack of the new name while its first card is typed keeps it:
// the card is refused as "File already exists" and nothing is written over that pack.
TEST(RecordFileFaults, ANewUnicodePackNeverReplacesOneMadeMeanwhile) {
    const std::string theirs = unicodeRecord("THEIRS", {"their card"});
    const Case none{"nothing fails", {Call::Lock, 99, Effect::IoError}, {}};
    FaultyRun run(none, 99);
    run.disk.interleave(Call::Write, 1, [&] { run.s.writeFile("NEW.PKU", theirs); });
    run.s.start();
    run.s.settle();
    bool going = run.keys("x") && run.keys("4") && run.keys("2") && run.keys("NEW.PKU\r");
    going = going && run.typeCard("MINE", "my card") && run.keys("y");
    EXPECT_FALSE(going);
    EXPECT_NE(run.s.screenText().find("File already exists"), std::string::npos)
        << run.s.screenText();
    EXPECT_EQ(run.s.readFile("NEW.PKU"), theirs);
}

TEST(RecordFileFaults, AReviewCorrectionLeavesTheOldCardOrTheNewOne) {
    const std::string original = packOf(3);
    // Line 4 lies across the middle of the record, where a short write stops.
    const std::string text = "he which hath begun a good work in you will perform it until the day";
    const std::string corrected =
        packRecord("REF 2", {"verse 2", "second line", text, "", "", "sixth line"});
    for (const Case& c : kCases) {
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(c.name) + " at call " + std::to_string(k));
            FaultyRun run(c, k);
            run.s.writeFile("THREE.PAK", original);
            run.s.start();
            run.s.settle();
            bool going = run.keys("x") && run.keys("4") && run.keys("3") &&
                         run.keys("THREE.PAK\r") && run.press(key::kPgDn) && run.keys("e") &&
                         run.keys("4") && run.keys(text + "\r");
            const bool written = going;
            going = going && run.press(key::kEsc);
            const bool finished = going && run.s.text(4, 33, 17) == kEditMenu;
            const bool reported = run.reported();
            run.checkOutcome(finished);

            const std::string bytes = run.s.readFile("THREE.PAK");
            ASSERT_EQ(bytes.size(), original.size());
            EXPECT_EQ(recordAt(bytes, 1), recordAt(original, 1));
            EXPECT_EQ(recordAt(bytes, 3), recordAt(original, 3));
            const std::string card = recordAt(bytes, 2);
            if (written) {
                EXPECT_EQ(card, corrected);
            } else {
                // A rewrite that stopped part way is only ever left with its report.
                EXPECT_TRUE(card == recordAt(original, 2) || card == corrected ||
                            (reported && isSplice(card, recordAt(original, 2), corrected)))
                    << card;
            }
            if (!run.disk.struck(0)) break;
        }
    }
}

}  // namespace
}  // namespace vk::test
