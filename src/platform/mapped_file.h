#pragma once
// A file read through the page cache instead of a copy, for inputs of any size: its bytes
// are paged in as they are read, and given back once the reader is past them, so that
// reading a file costs little more memory than the part being looked at.
#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

class MappedFile {
  public:
    // Throws SystemError (platform/safe_file.h) when the file cannot be opened or is no
    // regular file that can be mapped (a pipe, a terminal): `mappable` tells first.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Whether `path` is a regular file, which can be mapped; false for anything else and
    // for what cannot be looked at (the caller reads it as a stream and reports).
    static bool mappable(const std::string& path);

    std::string_view bytes() const { return {data_, size_}; }

    // The bytes before `offset` are not read again: their pages leave memory. Reading them
    // after all still gives the file's bytes.
    void release(std::size_t offset);

  private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t released_ = 0;
};

}  // namespace vk
