/*
 * Slips a table of counting functions beneath the program's file operations and makes chosen calls
 * fail. The constructor installs the table and the destructor takes it out again, so the faults
 * last as long as the object. Each function first asks strike() whether a fault is due, then
 * either fails in the manner of that system call or passes its arguments on to realFileCalls().
 * The functions are static and reach the object through gActive, which is why one object at a time
 * may live.
 */
#include "faulty_files.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace vk::test {

namespace {

// The table holds plain function pointers, so the calls find their stand-in here.
FaultyFiles* gActive = nullptr;

}  // namespace

// Interrupted has an errno but is left out, since the same call made again goes through.
bool isFailure(Effect effect) {
    return errnoOf(effect) != 0 && effect != Effect::Interrupted;
}

int errnoOf(Effect effect) {
    switch (effect) {
        case Effect::NoSpace:
        case Effect::ShortThenFull:
        case Effect::NothingWritten:  // what the program makes of it: the disk is full
            return ENOSPC;
        case Effect::IoError:
            return EIO;
        case Effect::Interrupted:
            return EINTR;
        case Effect::ShortWrite:
            return 0;
    }
    return 0;
}

// struck_ is sized from faults_, not from the moved parameter, which relies on faults_ being
// declared first. Its atomics cannot be moved, so it gets its full size here.
FaultyFiles::FaultyFiles(std::vector<Fault> faults)
    : faults_(std::move(faults)), struck_(faults_.size()) {
    if (gActive) std::abort();  // two disks beneath one program cannot both be true
    gActive = this;
    calls_ = {&readAt, &writeAt, &syncData, &cutTo, &status, &syncFolder, &lock};
    setFileCallsForTesting(&calls_);
}

FaultyFiles::~FaultyFiles() {
    // The table goes before gActive is cleared, because its functions use that pointer unchecked.
    setFileCallsForTesting(nullptr);
    gActive = nullptr;
}

void FaultyFiles::interleave(Call call, int at, std::function<void()> action) {
    interleaved_.push_back({call, at, std::move(action)});
}

// Numbers the call from 1, runs the actions set for that number, then looks for a fault, so an
// action takes effect before the real call is made. Of two faults with the same kind and number
// the first in the list strikes.
const Fault* FaultyFiles::strike(Call call) {
    const int n = ++counts_[static_cast<std::size_t>(call)];
    for (const Interleaved& other : interleaved_)
        if (other.call == call && other.at == n) other.action();
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        if (faults_[i].call != call || faults_[i].at != n) continue;
        struck_[i] = true;
        return &faults_[i];
    }
    return nullptr;
}

namespace {

// The effects that fail a call of any kind at once, the short writes being for writes only.
bool failsOutright(const Fault* fault) {
    if (!fault || fault->effect == Effect::ShortWrite || fault->effect == Effect::ShortThenFull ||
        fault->effect == Effect::NothingWritten)
        return false;
    errno = errnoOf(fault->effect);
    return true;
}

}  // namespace

ssize_t FaultyFiles::readAt(int fd, void* buffer, std::size_t count, off_t offset) {
    if (failsOutright(gActive->strike(Call::Read))) return -1;
    return realFileCalls().readAt(fd, buffer, count, offset);
}

ssize_t FaultyFiles::writeAt(int fd, const void* buffer, std::size_t count, off_t offset) {
    // Asked before the full_ test, so that writes refused by a full disk are still counted.
    const Fault* fault = gActive->strike(Call::Write);
    if (gActive->full_) {
        errno = ENOSPC;
        return -1;
    }
    if (failsOutright(fault)) return -1;
    if (fault && fault->effect == Effect::NothingWritten) return 0;
    // Half of 9 bytes is 4, and the count returned says so. A single byte has no half to write and
    // goes through whole.
    if (fault && count >= 2) {
        const ssize_t put = realFileCalls().writeAt(fd, buffer, count / 2, offset);
        if (fault->effect == Effect::ShortThenFull) gActive->full_ = true;
        return put;
    }
    return realFileCalls().writeAt(fd, buffer, count, offset);
}

int FaultyFiles::syncData(int fd) {
    if (failsOutright(gActive->strike(Call::Sync))) return -1;
    return realFileCalls().syncData(fd);
}

int FaultyFiles::cutTo(int fd, off_t length) {
    if (failsOutright(gActive->strike(Call::Truncate))) return -1;
    return realFileCalls().cutTo(fd, length);
}

int FaultyFiles::status(int fd, struct stat* st) {
    if (failsOutright(gActive->strike(Call::Status))) return -1;
    return realFileCalls().status(fd, st);
}

int FaultyFiles::syncFolder(const char* path) {
    // This call hands back the errno value itself, where the others return -1 and leave it in
    // errno.
    if (failsOutright(gActive->strike(Call::FolderSync))) return errno;
    return realFileCalls().syncFolder(path);
}

int FaultyFiles::lock(int fd) {
    if (failsOutright(gActive->strike(Call::Lock))) return -1;
    return realFileCalls().lock(fd);
}

}  // namespace vk::test
