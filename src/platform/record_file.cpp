#include "platform/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>

#include "platform/cp437.h"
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
        case ENXIO:
        case ENODEV:
            return kDeviceUnavailable;
        default:
            return kPathFileAccessError;
    }
}

namespace {

[[noreturn]] void raiseErrno() {
    throw FileError(errorKindFromErrno(errno));
}

std::string systemName(const std::string& typed) {
    if (typed.empty()) throw FileError(errorKind::kBadFileNameOrNumber);
    return cp437::toUtf8(typed);
}

bool hasPackExtension(const std::string& name) {
    if (name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext == ".PAK";
}

}  // namespace

RecordFile RecordFile::open(const std::string& name, Access access) {
    const std::string path = systemName(name);
    // O_NONBLOCK keeps a FIFO from hanging the open; only regular files are packs, so a
    // device such as /dev/null can never be taken for an empty pack and deleted.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0 && access == Access::ReadWriteOrReadOnly &&
        (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const int refused = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        // A new name in a folder the user may not write to: the refusal is the true
        // cause, not the absence the read-only retry finds.
        if (fd < 0) errno = refused;
    }
    if (fd < 0) raiseErrno();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(errorKind::kBadFileName);
    }
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return RecordFile(fd);
}

RecordFile::RecordFile(RecordFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t RecordFile::length() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) raiseErrno();
    return st.st_size;
}

std::string RecordFile::readRecord(int n) const {
    if (n < 1) throw FileError(errorKind::kBadRecordNumber);
    std::string record = readBytes(static_cast<std::int64_t>(n - 1) * kRecordLength, kRecordLength);
    record.resize(kRecordLength, ' ');
    return record;
}

std::string RecordFile::readBytes(std::int64_t offset, std::size_t count) const {
    std::string buffer(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(fd_, buffer.data() + done, count - done,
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

void RecordFile::writeRecord(int n, const std::string& bytes) {
    if (n < 1) throw FileError(errorKind::kBadRecordNumber);
    std::string buffer = bytes.substr(0, kRecordLength);
    buffer.resize(kRecordLength, ' ');
    off_t offset = static_cast<off_t>(n - 1) * kRecordLength;
    std::size_t done = 0;
    while (done < buffer.size()) {
        ssize_t put = ::pwrite(fd_, buffer.data() + done, buffer.size() - done,
                               offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            // Never leave a torn record behind: cut the file back to whole records.
            struct stat st {};
            if (::fstat(fd_, &st) == 0 && st.st_size > offset &&
                st.st_size < offset + kRecordLength)
                (void)::ftruncate(fd_, offset);
            throw FileError(errorKindFromErrno(saved));
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fdatasync(fd_) != 0 && errno != EINVAL) raiseErrno();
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
    result.directory = ::getcwd(cwd, sizeof cwd) ? cp437::fromUtf8(cwd) : std::string(".");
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
        result.names.push_back(cp437::fromUtf8(name));
    }
    ::closedir(dir);
    std::sort(result.names.begin(), result.names.end());
    return result;
}

}  // namespace vk
