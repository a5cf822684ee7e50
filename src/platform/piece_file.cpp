/*
 * Opens files by raw descriptor and reads them in bounded pieces, either on request through an
 * object that owns the descriptor, or in one call that gathers a file's start into a string. Both
 * check the type on the open descriptor, not the path, so the file examined is the one read.
 * Interrupted reads are retried; other failures become SystemError.
 */
#include "platform/piece_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/safe_file.h"

namespace vk {

namespace {

[[noreturn]] void raise(int error) {
    throw SystemError(error, std::strerror(error));
}

}  // namespace

PieceFile::PieceFile(const std::string& path, Source source) {
    const bool kept = source == Source::Kept;
    // A pipe the user named waits for its writer, as any reader of it does.
    fd_ = ::open(path.c_str(),
                 O_RDONLY | O_CLOEXEC | O_NOCTTY | (kept ? O_NOFOLLOW | O_NONBLOCK : 0));
    if (fd_ < 0) {
        if (kept && errno == ELOOP) throw SystemError(ELOOP, "a symbolic link, not followed");
        raise(errno);
    }
    struct stat st {};
    int error = 0;
    const char* refusal = nullptr;
    // Each failure is noted here and thrown later, since the close below may overwrite errno.
    if (::fstat(fd_, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (kept && !S_ISREG(st.st_mode))
        refusal = "not a regular file";
    else if (kept && ::fcntl(fd_, F_SETFL, 0) != 0)
        error = errno;
    // A constructor that throws gets no destructor call, so the descriptor is closed by hand.
    if (error != 0 || refusal) {
        ::close(fd_);
        if (refusal) throw SystemError(EINVAL, refusal);
        raise(error);
    }
    rereadable_ = S_ISREG(st.st_mode);
}

PieceFile::~PieceFile() {
    ::close(fd_);
}

std::size_t PieceFile::read(std::uint64_t offset, char* into, std::size_t count) {
    while (true) {
        const ssize_t got = rereadable_ ? ::pread(fd_, into, count, static_cast<off_t>(offset))
                                        : ::read(fd_, into, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) raise(errno);
    }
}

std::string readFileStart(const std::string& path, std::size_t limit, std::size_t piece,
                          const std::function<void()>& between) {
    // O_NONBLOCK matters for the open alone: a regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) raise(errno);
    // Closes the descriptor on every way out, including a throw from `between`.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) raise(errno);
    if (S_ISDIR(st.st_mode)) raise(EISDIR);
    if (!S_ISREG(st.st_mode)) throw SystemError(EINVAL, "not a regular file");
    std::string bytes;
    // The size is only a hint for the reservation: the file may grow or shrink meanwhile, so the
    // loop ends at `limit` or an empty read.
    bytes.reserve(std::min(limit, static_cast<std::size_t>(std::max<off_t>(st.st_size, 0))));
    while (bytes.size() < limit) {
        between();
        const std::size_t had = bytes.size();
        // With limit 10 and piece 4, full reads ask for 4, 4 and 2 bytes.
        bytes.resize(had + std::min(piece, limit - had));
        ssize_t got;
        do {
            got = ::pread(fd, bytes.data() + had, bytes.size() - had, static_cast<off_t>(had));
        } while (got < 0 && errno == EINTR);
        if (got < 0) raise(errno);
        // A short read drops the unfilled tail: 3 bytes of 4 leave size 3, and the next read
        // starts at offset 3.
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) break;
    }
    return bytes;
}

}  // namespace vk
