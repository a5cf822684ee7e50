#pragma once
// Reading and crash-safe replacement of whole files, for the command-line companion.
// Names are the system's own (UTF-8), not code page 437.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// A failed file operation, in the system's own words ("No such file or directory"), or in
// a sentence of its own where the system has none for what happened.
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
// Makes each missing folder of `path` (not its last part), the new ones private to the user:
// the place of a file the programs keep ($XDG_STATE_HOME/versekit/...). 0, or the errno.
int makeParentFolders(const std::string& path);

// An exclusive advisory lock on an existing regular file (through links), taken without
// waiting, so that a pack is never replaced under a program that has it open for writing.
// The lock is on the file the name leads to once it is taken, not on one renamed away
// between the open and the lock.
class FileLock {
  public:
    // Empty when another program holds the lock; throws SystemError when the file cannot
    // be opened or is not a regular file.
    static std::optional<FileLock> tryLock(const std::string& path);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    ~FileLock();

  private:
    friend class OutputFile;
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

enum class Replace {
    Never,     // an existing file is left alone
    Existing,  // the file there at the claim is replaced (after it was read), one that
               // another program makes meanwhile is not
    Allowed,   // whatever file has the name is replaced
};

// A file a command writes, the safe way. A regular file (through links: the new file is
// put beside the real target and renamed there) is written to a temporary file in the same
// folder that is synced, renamed over the target, and the folder synced after: a crash or
// a full disk leaves the old file or the new one, never a mix. The replaced file keeps its
// owner, group and permissions where the user may give them. A character device, a FIFO
// or a socket is written to directly: nothing is replaced and nothing needs --force (a
// block device, which holds data as a file does, needs Replace::Allowed).
//
// Once a file is claimed, SIGINT, SIGTERM and SIGHUP end the process with 128 + the
// signal's number, and remove the temporary file of a write under way. One left by SIGKILL
// (which no program can catch) is removed by the next write to the same file once it is a
// minute old and no process holds its lock.
class OutputFile {
  public:
    enum class Claim { Ready, Exists, InUse };

    explicit OutputFile(std::string path);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    ~OutputFile();  // an unfinished temporary file goes with it

    // Looks at what the name leads to before anything is read or written, and locks an
    // existing file that will be replaced. Exists: an existing file that `replace` does
    // not allow to replace; InUse: another program holds its lock. Throws SystemError for
    // what can never be written: a directory, a link to nothing, a file or folder the user
    // may not write to ("Permission denied"), a stream that cannot take what it held.
    Claim claim(Replace replace);

    // The whole contents at once.
    void write(std::string_view bytes);
    // Or piece by piece, then commit: the file is in place only once commit returned. A
    // failed folder sync after the rename is reported with a message that says the file
    // holds the new contents.
    void append(std::string_view bytes);
    void commit();

  private:
    enum class Kind { Unclaimed, New, Regular, Stream };
    void begin();
    void discard() noexcept;
    void removeStaleTemporaries() const;
    void openStream();
    void placeNew();

    std::string path_;    // as given
    std::string target_;  // where the new file goes: the real path through links
    Kind kind_ = Kind::Unclaimed;
    Replace replace_ = Replace::Never;
    std::optional<FileLock> lock_;
    unsigned owner_ = 0, group_ = 0, mode_ = 0;  // of the file replaced
    std::string temporary_;                      // the temporary file's path, once made
    int fd_ = -1;                                // the temporary file, or the stream
    int pendingSlot_ = -1;                       // its place in the signal handlers' list
    bool begun_ = false;
};

// Writes `bytes` as `path` through an OutputFile. With Replace::Never an existing file is
// left alone and the call fails with EEXIST; a file locked by another program fails with
// EBUSY.
void writeFileSafely(const std::string& path, std::string_view bytes, Replace replace);

// The temporary file's name for a file called `name` (no folder) where names may have
// `nameMax` bytes: "." + name + ".XXXXXX" (mkstemp's pattern), or for a name too long for
// that, a shortened name with a hash of the whole one, so that the temporary name fits
// whenever the name itself does. Empty when nothing fits.
std::string temporaryNamePattern(const std::string& name, std::size_t nameMax);
// Whether a folder entry is a temporary file made for `name` by the pattern above.
bool isTemporaryNameOf(std::string_view entry, const std::string& name, std::size_t nameMax);

// The temporary files of `path` (through links) that no process is writing: what a write
// killed by SIGKILL left, as paths to show the user.
std::vector<std::string> leftoverTemporaryFiles(const std::string& path);

}  // namespace vk
