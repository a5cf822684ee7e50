#pragma once
// A file read a piece at a time from where the reader asks, for inputs that grow without
// end (the grade history): the reader holds a piece, never the whole file, and may go back
// to read it again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vk {

class PieceFile {
  public:
    // Named: a file the user named, links followed; anything but a folder (a pipe, or
    // /dev/null for nothing). Kept: a file the programs keep in a place of their own (the
    // grade history), where anything could have been put in its place: a regular file only,
    // not reached through a link, opened without waiting on a pipe or a device.
    enum class Source { Named, Kept };
    // Throws SystemError (platform/safe_file.h) when `path` cannot be opened or is none of
    // what `source` takes (a folder is EISDIR).
    explicit PieceFile(const std::string& path, Source source = Source::Named);
    ~PieceFile();
    PieceFile(const PieceFile&) = delete;
    PieceFile& operator=(const PieceFile&) = delete;

    // Whether a place can be read again: true for a regular file. A stream (a pipe, a
    // terminal, a device) gives its bytes once, in order, whatever the offset asked for.
    bool rereadable() const { return rereadable_; }

    // Up to `count` bytes from `offset` into `into`; 0 at the end. Throws SystemError.
    std::size_t read(std::uint64_t offset, char* into, std::size_t count);

  private:
    int fd_ = -1;
    bool rereadable_ = false;
};

// The start of a regular file, at most `limit` bytes (fewer where it ends), read at most
// `piece` (> 0) bytes at a time, with `between` run before each read: a checkpoint, whose throw
// passes through with the file closed. The open never waits, as it would for a FIFO without a
// writer, and anything but a regular file is refused, so a name that came to lead to a FIFO or
// a device is a failure, not a hang. Throws SystemError (platform/safe_file.h).
std::string readFileStart(const std::string& path, std::size_t limit, std::size_t piece,
                          const std::function<void()>& between);

}  // namespace vk
