#include "platform/safe_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vk {

namespace {

[[noreturn]] void raise(int error) {
    throw SystemError(error, std::strerror(error));
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            raise(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    bool placed = false;
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!placed && !path.empty()) ::unlink(path.c_str());
    }
};

}  // namespace

std::string readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) raise(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        raise(EISDIR);
    }
    std::string bytes;
    // A history of a million grades is read at once: growing it by doubling would copy
    // and fault in the pages three times over.
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            raise(error);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

int syncFolderOf(const std::string& path) {
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    int synced;
    do {
        synced = ::fsync(dir);
    } while (synced != 0 && errno == EINTR);
    const int error = errno;
    ::close(dir);
    return synced != 0 && error != EINVAL ? error : 0;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<FileLock> FileLock::tryLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) raise(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return std::nullopt;
        raise(error);
    }
    return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

void writeFileSafely(const std::string& path, std::string_view bytes, Replace replace) {
    const std::string folder = folderOf(path);
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    TemporaryFile temporary;
    temporary.path = (folder == "/" ? std::string() : folder) + "/." + name + ".XXXXXX";
    temporary.fd = ::mkstemp(temporary.path.data());
    if (temporary.fd < 0) {
        temporary.path.clear();
        raise(errno);
    }
    // A replaced pack keeps its permissions; a new one gets those any new file would.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(temporary.fd, mode) != 0) raise(errno);
    writeAll(temporary.fd, bytes);
    if (::fsync(temporary.fd) != 0) raise(errno);
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0) raise(errno);
    const int renamed = replace == Replace::Allowed
                            ? ::rename(temporary.path.c_str(), path.c_str())
                            : ::renameat2(AT_FDCWD, temporary.path.c_str(), AT_FDCWD, path.c_str(),
                                          RENAME_NOREPLACE);
    if (renamed != 0) raise(errno);
    temporary.placed = true;
    if (const int error = syncFolderOf(path)) raise(error);
}

}  // namespace vk
