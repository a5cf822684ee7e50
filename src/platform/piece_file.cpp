#include "platform/piece_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (::fstat(fd_, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (kept && !S_ISREG(st.st_mode))
        refusal = "not a regular file";
    else if (kept && ::fcntl(fd_, F_SETFL, 0) != 0)
        error = errno;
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

}  // namespace vk
