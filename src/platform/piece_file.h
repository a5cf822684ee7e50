#pragma once
// A file read a piece at a time from where the reader asks, for inputs that grow without
// end (the grade history): the reader holds a piece, never the whole file, and may go back
// to read it again.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vk {

class PieceFile {
  public:
    // Throws SystemError (platform/safe_file.h) when `path` cannot be opened or is a folder.
    explicit PieceFile(const std::string& path);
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

}  // namespace vk
