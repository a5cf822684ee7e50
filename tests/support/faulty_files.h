#pragma once
// A disk that fails on cue beneath every file operation while one of these lives: the
// calls of each kind are counted, and the chosen call of a kind fails the way a real disk
// fails it. Every other call reaches the real file.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/file_calls.h"

namespace vk::test {

enum class Call { Read, Write, Sync, Truncate, Status, FolderSync, Lock };
inline constexpr std::size_t kCallKinds = 7;

enum class Effect {
    NoSpace,         // ENOSPC
    IoError,         // EIO
    Interrupted,     // EINTR, once: the call made again goes through
    ShortWrite,      // a write that puts down the first half of its buffer and says so
    ShortThenFull,   // the same, and the disk is full from then on: every later write ENOSPC
    NothingWritten,  // a write that puts down nothing and reports no error (returns 0)
};

// Whether the effect is an error the program must report (a short write alone is not).
bool isFailure(Effect effect);
// The errno the program ends up seeing from the effect; 0 for none.
int errnoOf(Effect effect);

struct Fault {
    Call call;
    int at;  // the at-th call of that kind, from 1
    Effect effect;
};

class FaultyFiles {
  public:
    explicit FaultyFiles(std::vector<Fault> faults);
    ~FaultyFiles();
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    int calls(Call call) const { return counts_[static_cast<std::size_t>(call)]; }
    // Whether the i-th fault's call was made, so that the fault struck.
    bool struck(std::size_t i) const { return struck_[i]; }
    // Runs `action` just before the at-th call of a kind: what another program does at
    // that very moment (renames a file over the one just opened, say).
    void interleave(Call call, int at, std::function<void()> action);

  private:
    static ssize_t readAt(int fd, void* buffer, std::size_t count, off_t offset);
    static ssize_t writeAt(int fd, const void* buffer, std::size_t count, off_t offset);
    static int syncData(int fd);
    static int cutTo(int fd, off_t length);
    static int status(int fd, struct stat* st);
    static int syncFolder(const char* path);
    static int lock(int fd);
    // Counts the call; the fault that strikes it, if any.
    const Fault* strike(Call call);

    struct Interleaved {
        Call call;
        int at;
        std::function<void()> action;
    };
    std::vector<Fault> faults_;
    std::vector<Interleaved> interleaved_;
    // Written by the program's thread, read by the test's.
    std::array<std::atomic<int>, kCallKinds> counts_{};
    std::vector<std::atomic<bool>> struck_;
    std::atomic<bool> full_{false};
    FileCalls calls_{};
};

}  // namespace vk::test
