#pragma once
// Whole-file reading and crash-safe replacement, for the command-line companion. Names are
// the system's own (UTF-8), not code page 437.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vk {

// A failed file operation, in the system's own words ("No such file or directory").
class SystemError : public std::runtime_error {
  public:
    SystemError(int error, const std::string& what) : std::runtime_error(what), error_(error) {}
    int error() const { return error_; }

  private:
    int error_;
};

std::string readWholeFile(const std::string& path);

// Syncs the folder holding `path`, so that a file created or renamed there survives a
// crash as an entry of it. 0, or the errno of the failure; a folder that cannot be opened
// or synced (some file systems cannot) is not a failure.
int syncFolderOf(const std::string& path);
bool fileExists(const std::string& path);

// An exclusive advisory lock on an existing file, taken without waiting, so that a pack
// is never replaced under a program that has it open for writing.
class FileLock {
  public:
    // Empty when another program holds the lock; throws SystemError when the file cannot
    // be opened.
    static std::optional<FileLock> tryLock(const std::string& path);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    ~FileLock();

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

enum class Replace { Never, Allowed };

// Writes `bytes` as `path` through a temporary file in the same folder that is synced and
// renamed over the target, the folder synced after: a crash or a full disk leaves the old
// file or the new one, never a mix. With Replace::Never an existing file is left alone and
// the call fails with EEXIST. A replaced file keeps its permissions.
void writeFileSafely(const std::string& path, std::string_view bytes, Replace replace);

}  // namespace vk
