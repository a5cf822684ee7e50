#include "platform/file_calls.h"

#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/safe_file.h"

namespace vk {
namespace {

constexpr FileCalls kRealCalls = {
    [](int fd, void* buffer, std::size_t count, off_t offset) {
        return ::pread(fd, buffer, count, offset);
    },
    [](int fd, const void* buffer, std::size_t count, off_t offset) {
        return ::pwrite(fd, buffer, count, offset);
    },
    [](int fd) { return ::fdatasync(fd); },
    [](int fd, off_t length) { return ::ftruncate(fd, length); },
    [](int fd, struct stat* st) { return ::fstat(fd, st); },
    [](const char* path) { return syncFolderOf(path); },
    [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); },
};

// Atomic so that a test's swap is never a data race with the program's thread; on the
// usual processors the load is a plain read.
std::atomic<const FileCalls*> gCalls{&kRealCalls};

}  // namespace

const FileCalls& realFileCalls() {
    return kRealCalls;
}

const FileCalls& fileCalls() {
    return *gCalls.load(std::memory_order_acquire);
}

void setFileCallsForTesting(const FileCalls* calls) {
    gCalls.store(calls ? calls : &kRealCalls, std::memory_order_release);
}

Naming namingOf(const char* path, int fd) {
    // The system's own calls, not the table's: telling two files apart is no disk access a
    // test would fail.
    struct stat held {};
    if (::fstat(fd, &held) != 0) return Naming::Same;
    struct stat named {};
    if (::stat(path, &named) != 0) return errno == ENOENT ? Naming::Gone : Naming::Same;
    return named.st_dev == held.st_dev && named.st_ino == held.st_ino ? Naming::Same
                                                                      : Naming::Other;
}

}  // namespace vk
