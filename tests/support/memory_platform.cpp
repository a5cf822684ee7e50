/*
 * Plays a test's script to the program across two threads: the test queues keys and resizes, and
 * the program takes them in readKey and hands its frames to present. Both sides hold mutex_ and
 * signal through changed_. Virtual time moves on by presentTime for a frame, by the waits in
 * readKey and by lineTime for a printed line, so a timed wait costs no real time. The printer
 * takes no lock and keeps its lines until finishJob files them as a job.
 */
#include "memory_platform.h"

#include "formats/key_decoder.h"
#include "platform/file_error.h"
#include "text/size_notice.h"

namespace vk::test {

void MemoryConsole::present(const CellGrid& cells, CursorState cursor) {
    std::lock_guard lock(mutex_);
    presented = cells;
    history.push_back(cells);
    if (history.size() > 64) history.pop_front();
    presentedCursor = cursor;
    ++presents;
    clock_.time += presentTime;
}

std::string MemoryConsole::readKey(std::optional<Micros> timeout) {
    std::unique_lock lock(mutex_);
    while (true) {
        // Looks at the front entry alone, so entries come out in the order queued: a key queued
        // for a later time holds back those queued after it.
        if (!script_.empty() && script_.front().at <= clock_.time) {
            Scripted next = script_.front();
            script_.pop_front();
            // A resize is applied without returning, so the next key is judged by the new size.
            if (next.key.empty()) {
                rows_ = next.rows;
                columns_ = next.columns;
                continue;
            }
            lastKeyUnseen_ = tooSmall();
            return next.key;
        }
        if (!script_.empty()) {
            Micros at = script_.front().at;
            // A key due exactly at the deadline still arrives: with the clock at 1000000 and a
            // timeout of 500000, a key at 1500000 is returned, while one at 1500001 gives an empty
            // string with the clock at 1500000.
            if (timeout && at > clock_.time + *timeout) {
                clock_.time += *timeout;
                return {};
            }
            clock_.time = at;  // nothing happens until that key arrives
            continue;
        }
        if (timeout) {
            clock_.time += *timeout;
            return {};
        }
        // Reached when the queue is empty and the wait has no timeout, so keys queued before
        // endScript are still read first.
        if (ended_) throw ScriptEnded{};
        ++untimedWaits;
        idle_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !script_.empty() || ended_; });
        idle_ = false;
    }
}

void MemoryConsole::type(const std::string& keys) {
    std::lock_guard lock(mutex_);
    for (char c : keys) script_.push_back({clock_.time, std::string(1, c)});
    changed_.notify_all();
}

void MemoryConsole::paste(const std::string& text) {
    const std::string bytes = "\x1b[200~" + text + "\x1b[201~";
    std::optional<PasteInProgress> open;
    std::lock_guard lock(mutex_);
    for (std::string_view rest = bytes; !rest.empty();) {
        const KeyDecoding key = decodeKey(rest, true, true, {}, open);
        if (!key.keyText.empty()) script_.push_back({clock_.time, key.keyText});
        rest.remove_prefix(key.consumed);
    }
    changed_.notify_all();
}

void MemoryConsole::press(const std::string& keyText) {
    std::lock_guard lock(mutex_);
    script_.push_back({clock_.time, keyText});
    changed_.notify_all();
}

void MemoryConsole::pressAt(Micros at, const std::string& keyText) {
    std::lock_guard lock(mutex_);
    script_.push_back({at, keyText});
    changed_.notify_all();
}

void MemoryConsole::typeThenPress(const std::string& keys, Micros after,
                                  const std::string& keyText) {
    std::lock_guard lock(mutex_);
    for (char c : keys) script_.push_back({clock_.time, std::string(1, c)});
    script_.push_back({clock_.time + after, keyText});
    changed_.notify_all();
}

void MemoryConsole::resize(int rows, int columns) {
    std::lock_guard lock(mutex_);
    script_.push_back({clock_.time, {}, rows, columns});
    changed_.notify_all();
}

std::vector<std::string> MemoryConsole::notice() const {
    std::lock_guard lock(mutex_);
    return tooSmall() ? sizeNotice(rows_, columns_) : std::vector<std::string>{};
}

void MemoryConsole::waitIdle() {
    std::unique_lock lock(mutex_);
    // idle_ stays true after a key is queued until the program's thread wakes, so the empty script
    // must be checked too.
    changed_.wait(lock, [&] { return (idle_ && script_.empty()) || programDone_; });
}

void MemoryConsole::endScript() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

void MemoryConsole::programEnded() {
    std::lock_guard lock(mutex_);
    programDone_ = true;
    changed_.notify_all();
}

void RecordingPrinter::sendLine(const std::string& text, PrintText form) {
    if (offline) throw FileError(errorKind::kDeviceUnavailable);
    // With failAfterLines at 2, two lines pass and the third throws, as does every later one while
    // the count stays 0; a negative count never reaches 0. A refused line changes neither the
    // clock nor the counts nor the pending job.
    if (failAfterLines == 0) throw FileError(failKind);
    if (failAfterLines > 0) --failAfterLines;
    if (clock) clock->time += lineTime;
    ++linesSent;
    pending.push_back(text);
    pendingForms.push_back(form);
}

void RecordingPrinter::finishJob() {
    jobs.push_back(pending);
    jobForms.push_back(pendingForms);
    pending.clear();
    pendingForms.clear();
}

}  // namespace vk::test
