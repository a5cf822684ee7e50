#pragma once
// Pack files as the operating system sees them: records of one fixed length, by number.
// The length is the pack layout's (packs/pack_record.h), given at the open.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_error.h"

namespace vk {

// How a pack is opened: the editor must be able to write what the user types; drilling
// and printing only read, so a pack the user may only read still serves them.
enum class Access { ReadWrite, ReadWriteOrReadOnly };

// What a name with no file makes: an empty file at once (a classic pack, as it always was),
// or a file that gets its name only with its first record, so that a pack whose first card
// was never written (a full disk, a crash) leaves nothing behind.
enum class NewFile { Empty, WithFirstRecord };

// An open file of fixed-length records. Every failure raises FileError.
class RecordFile {
  public:
    // Opens a regular file by its name exactly as typed (the bytes of its file name), creating it
    // when absent as `newFile` says. A file is never created through a symbolic link: a link
    // whose target is missing raises DanglingLink. A file made with its first record is an
    // unnamed file of the name's folder until then (where the file system has none, it is made
    // empty as at once); when another program has made a file of that name meanwhile, the
    // first record is refused as error 58 and that file is left as it is.
    static RecordFile open(const std::string& name, Access access, int recordLength,
                           NewFile newFile = NewFile::Empty);
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    std::int64_t length() const;
    // Reads record n (from 1); the missing part of a partial record reads as spaces.
    std::string readRecord(std::int64_t n) const;
    // Up to `count` bytes from `offset`, fewer at the end of the file.
    std::string readBytes(std::int64_t offset, std::size_t count) const;
    // Writes record n in one call and makes it durable before returning.
    void writeRecord(std::int64_t n, const std::string& bytes);
    // An exclusive advisory lock, taken without waiting: two editors on one pack would
    // write the same record. Another program holding it is error 70. When the name came
    // to lead to another file between the open and the lock (a pack replaced by
    // versekit-pack), that file is opened and locked instead.
    void lockForEditing();
    // Whether `name` is this very file and not a symbolic link: only then may an empty
    // pack be deleted by name.
    bool isNamedBy(const std::string& name) const;
    void close();
    bool isOpen() const { return fd_ >= 0; }

  private:
    RecordFile(int fd, std::string path, int recordLength)
        : fd_(fd), path_(std::move(path)), recordLength_(recordLength) {}
    static RecordFile openPath(const std::string& path, Access access, int recordLength);
    static std::optional<RecordFile> openUnnamed(const std::string& path, int recordLength);
    std::int64_t recordOffset(std::int64_t n) const;
    void giveName();
    int fd_ = -1;
    std::string path_;  // the system's name, as opened
    int recordLength_;
    bool unnamed_ = false;  // not yet in its folder: named by its first record
};

// A name that is a symbolic link to nothing: to the selection screens a name with no file.
class DanglingLink : public FileError {
  public:
    DanglingLink() : FileError(errorKind::kBadFileName) {}
};

void deleteFile(const std::string& name);

struct PackDirectory {
    // The bytes the system gives, UTF-8 where the locale is; a classic screen draws them.
    std::string directory;
    std::vector<std::string> names;  // matching *.PAK or *.PKU in any letter case, sorted
    std::uint64_t freeBytes = 0;
};

PackDirectory listPackFiles();

}  // namespace vk
