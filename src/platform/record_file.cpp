#include "platform/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <map>

#include "platform/file_calls.h"
#include "platform/file_error.h"

namespace vk {

std::string errorDescription(int kind) {
    static const std::map<int, std::string> kTexts = {
        {24, "Device timeout"},         {25, "Device fault"},
        {27, "Out of paper"},           {52, "Bad file name or number"},
        {53, "File not found"},         {54, "Bad file mode"},
        {55, "File already open"},      {57, "Device I/O error"},
        {58, "File already exists"},    {61, "Disk full"},
        {62, "Input past end of file"}, {63, "Bad record number"},
        {64, "Bad file name"},          {67, "Too many files"},
        {68, "Device unavailable"},     {70, "Permission denied"},
        {71, "Disk not ready"},         {72, "Disk-media error"},
        {75, "Path/File access error"}, {76, "Path not found"},
    };
    auto it = kTexts.find(kind);
    return it != kTexts.end() ? it->second : "Unprintable error";
}

int errorKindFromErrno(int e) {
    using namespace errorKind;
    switch (e) {
        case ENOENT:
        case ENOTDIR:
            return kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return kPermissionDenied;
        case ENOSPC:
        case EDQUOT:
            return kDiskFull;
        case EMFILE:
        case ENFILE:
            return kTooManyFiles;
        case ENAMETOOLONG:
        case EISDIR:
        case EINVAL:
        case ELOOP:
            return kBadFileName;
        case EIO:
            return kDeviceIoError;
        case EEXIST:
            return kFileAlreadyExists;
        case EFBIG:
            return kBadRecordNumber;  // a record beyond the largest file the disk allows
        case ENXIO:
        case ENODEV:
            return kDeviceUnavailable;
        default:
            return kPathFileAccessError;
    }
}

namespace {

const FileCalls& sys() {
    return fileCalls();
}

[[noreturn]] void raiseErrno() {
    throw FileError(errorKindFromErrno(errno));
}

// A pack's name is the bytes of its file name, as listed or typed: nothing to convert.
const std::string& systemName(const std::string& typed) {
    if (typed.empty()) throw FileError(errorKind::kBadFileNameOrNumber);
    return typed;
}

// The classic packs and the Unicode ones are listed together.
bool hasPackExtension(const std::string& name) {
    if (name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext == ".PAK" || ext == ".PKU";
}

}  // namespace

// The offset of record n (from 1), refused where it cannot be reached without overflow.
std::int64_t RecordFile::recordOffset(std::int64_t n) const {
    const std::int64_t last =
        (std::numeric_limits<std::int64_t>::max() - recordLength_) / recordLength_;
    if (n < 1 || n > last) throw FileError(errorKind::kBadRecordNumber);
    return (n - 1) * recordLength_;
}

RecordFile RecordFile::open(const std::string& name, Access access, int recordLength,
                            NewFile newFile) {
    const std::string& path = systemName(name);
    if (newFile == NewFile::WithFirstRecord)
        if (std::optional<RecordFile> unnamed = openUnnamed(path, recordLength))
            return std::move(*unnamed);
    return openPath(path, access, recordLength);
}

// A name with no file: a file without a name in the name's folder (O_TMPFILE), which a crash
// or a failed first record takes away with it. Nothing where the name has a file or a link,
// which openPath opens or refuses, or where the folder's file system has no such files (or
// the name ends in "/"): openPath then makes the file empty.
std::optional<RecordFile> RecordFile::openUnnamed(const std::string& path, int recordLength) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 || errno != ENOENT || path.back() == '/')
        return std::nullopt;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
        raiseErrno();  // a folder the user may not write to, or none: as making the file says
    }
    RecordFile file(fd, path, recordLength);
    file.unnamed_ = true;
    return file;
}

// The first record is down and durable: the file takes its name, and the folder keeps it. A
// link never replaces a file, so a pack another program made under that name meanwhile is
// left as it is.
void RecordFile::giveName() {
    const std::string opened = "/proc/self/fd/" + std::to_string(fd_);
    int linked = ::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc the descriptor itself is linked, which needs privilege.
    if (linked != 0 && errno == ENOENT)
        linked = ::linkat(fd_, "", AT_FDCWD, path_.c_str(), AT_EMPTY_PATH);
    if (linked != 0) raiseErrno();
    unnamed_ = false;
    int failed;
    do {
        failed = sys().syncFolder(path_.c_str());
    } while (failed == EINTR);
    if (failed) throw FileError(errorKindFromErrno(failed));
}

RecordFile RecordFile::openPath(const std::string& path, Access access, int recordLength) {
    // O_NONBLOCK keeps a FIFO from hanging the open; only regular files are packs, so a
    // device such as /dev/null can never be taken for an empty pack and deleted.
    constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | kFlags);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) throw DanglingLink();
        // O_EXCL never follows a link, not even one made since the check.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
        if (fd >= 0)
            created = true;
        else if (errno == EEXIST)
            fd = ::open(path.c_str(), O_RDWR | kFlags);
    }
    if (fd < 0 && access == Access::ReadWriteOrReadOnly &&
        (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const int refused = errno;
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
        // A new name in a folder the user may not write to: the refusal is the true
        // cause, not the absence the read-only retry finds.
        if (fd < 0) errno = refused;
    }
    if (fd < 0) raiseErrno();
    struct stat st {};
    // A file the disk cannot describe is a failing disk, not a wrong name to ask again.
    const bool known = sys().status(fd, &st) == 0;
    const int error = errno;
    if (!known || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(known ? errorKind::kBadFileName : errorKindFromErrno(error));
    }
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    RecordFile file(fd, path, recordLength);
    // A new pack must survive a crash as an entry of its folder too.
    if (created) {
        int failed;
        do {
            failed = sys().syncFolder(path.c_str());
        } while (failed == EINTR);
        if (failed) throw FileError(errorKindFromErrno(failed));
    }
    return file;
}

void RecordFile::lockForEditing() {
    // No other program reaches a file without a name, and its lock goes with it into its
    // folder.
    if (unnamed_) {
        if (sys().lock(fd_) != 0 && errno != ENOLCK && errno != EINVAL && errno != EOPNOTSUPP)
            raiseErrno();
        return;
    }
    // versekit-pack replaces a pack by renaming a new file over it: a pack opened just
    // before that and locked just after is a file no name leads to any more, and a card
    // written there would be lost. Such a pack is opened again under its name.
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (sys().lock(fd_) != 0) {
            if (errno == EWOULDBLOCK) throw FileError(errorKind::kPermissionDenied);
            // A file system without locks (some network mounts) still lets one editor work.
            if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return;
            raiseErrno();
        }
        if (namingOf(path_.c_str(), fd_) == Naming::Same) return;
        *this = openPath(path_, Access::ReadWrite, recordLength_);
    }
    // Replaced a hundred times over while it was being opened: another program is busy
    // with it.
    throw FileError(errorKind::kPermissionDenied);
}

bool RecordFile::isNamedBy(const std::string& name) const {
    struct stat named {};
    struct stat opened {};
    return ::lstat(systemName(name).c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           sys().status(fd_, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      recordLength_(other.recordLength_),
      unnamed_(other.unnamed_) {
    other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        recordLength_ = other.recordLength_;
        unnamed_ = other.unnamed_;
        other.fd_ = -1;
    }
    return *this;
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t RecordFile::length() const {
    struct stat st {};
    if (sys().status(fd_, &st) != 0) raiseErrno();
    return st.st_size;
}

std::string RecordFile::readRecord(std::int64_t n) const {
    const auto length = static_cast<std::size_t>(recordLength_);
    std::string record = readBytes(recordOffset(n), length);
    record.resize(length, ' ');
    return record;
}

std::string RecordFile::readBytes(std::int64_t offset, std::size_t count) const {
    std::string buffer(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = sys().readAt(fd_, buffer.data() + done, count - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            raiseErrno();
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    buffer.resize(done);
    return buffer;
}

void RecordFile::writeRecord(std::int64_t n, const std::string& bytes) {
    std::string buffer = bytes.substr(0, static_cast<std::size_t>(recordLength_));
    buffer.resize(static_cast<std::size_t>(recordLength_), ' ');
    const auto offset = static_cast<off_t>(recordOffset(n));
    std::size_t done = 0;
    while (done < buffer.size()) {
        ssize_t put = sys().writeAt(fd_, buffer.data() + done, buffer.size() - done,
                                    offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // Nothing written and no error: the device takes no more.
            int saved = put == 0 ? ENOSPC : errno;
            // Never leave a torn record behind: cut the file back to whole records.
            struct stat st {};
            if (sys().status(fd_, &st) == 0 && st.st_size > offset &&
                st.st_size < offset + recordLength_) {
                while (sys().cutTo(fd_, offset) != 0) {
                    if (errno == EINTR) continue;
                    saved = errno;  // the torn record stays: that is the failure to report
                    break;
                }
            }
            throw FileError(errorKindFromErrno(saved));
        }
        done += static_cast<std::size_t>(put);
    }
    while (sys().syncData(fd_) != 0) {
        if (errno == EINTR) continue;
        if (errno != EINVAL) raiseErrno();
        break;
    }
    if (unnamed_) giveName();
}

void RecordFile::close() {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno == EIO) throw FileError(errorKind::kDeviceIoError);
}

void deleteFile(const std::string& name) {
    const std::string path = systemName(name);
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) throw FileError(errorKind::kFileNotFound);
        raiseErrno();
    }
}

PackDirectory listPackFiles() {
    PackDirectory result;
    char cwd[PATH_MAX];
    result.directory = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
    struct statvfs vfs {};
    if (::statvfs(".", &vfs) == 0)
        result.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    DIR* dir = ::opendir(".");
    if (!dir) return result;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (!hasPackExtension(name)) continue;
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        result.names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(result.names.begin(), result.names.end());
    return result;
}

}  // namespace vk
