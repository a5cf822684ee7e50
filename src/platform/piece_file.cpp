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

PieceFile::PieceFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) raise(errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd_);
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
