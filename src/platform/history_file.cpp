#include "platform/history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/background_thread.h"
#include "platform/real_path.h"
#include "platform/safe_file.h"

namespace vk {

HistoryFile::FileId HistoryFile::idOf(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev),
            static_cast<unsigned long long>(info.st_ino)};
}

HistoryFile::~HistoryFile() {
    finish();
    close();
}

void HistoryFile::joinSync() {
    if (!syncer_.joinable()) return;
    syncer_.join();
    if (syncError_ != 0) fail(path_, syncError_);
    syncError_ = 0;
}

void HistoryFile::finish() {
    joinSync();
    sessionEnded();
    joinSync();
}

void HistoryFile::close() {
    if (fd_ >= 0) ::close(fd_);
    if (dir_ >= 0) ::close(dir_);
    fd_ = dir_ = -1;
}

void HistoryFile::fail(const std::string& what, int error) {
    if (failure_.empty()) failure_ = what + ": " + std::strerror(error);
    close();
}

// The folder itself is never reached through a link: whoever may write to the folder above
// it could otherwise lead the history into a folder of someone else's (root's, say) that
// passes the checks below. The folders above it are the user's choice of XDG_STATE_HOME or
// HOME, and are followed.
bool HistoryFile::openFolder(const std::string& folder) {
    const auto slash = folder.rfind('/');
    const std::string above = slash == std::string::npos ? "."
                              : slash == 0               ? "/"
                                                         : folder.substr(0, slash);
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const int aboveFd = ::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (aboveFd < 0) {
        fail(above, errno);
        return false;
    }
    dir_ = ::openat(aboveFd, last.empty() ? "." : last.c_str(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    struct stat info {};
    // A link there is refused as "not a directory" by the open: told as what it is.
    const bool link = dir_ < 0 &&
                      ::fstatat(aboveFd, last.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(info.st_mode);
    ::close(aboveFd);
    if (dir_ >= 0) return true;
    if (link)
        failure_ = folder + ": a symbolic link, not followed";
    else
        fail(folder, error);
    return false;
}

bool HistoryFile::open() {
    if (fd_ >= 0) return true;
    if (!failure_.empty()) return false;  // one failure ends the history of this run
    if (path_.empty()) {
        failure_ = "neither XDG_STATE_HOME nor HOME names a folder";
        return false;
    }
    if (int error = makeParentFolders(path_)) {
        fail(path_, error);
        return false;
    }
    const auto slash = path_.rfind('/');
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    if (!openFolder(folder_)) return false;
    // Only a folder nobody else may change: in a shared folder (XDG_STATE_HOME on /tmp,
    // say) another user could have made it, with a history that leads to a file of theirs.
    // The checks ssh makes of its own folder.
    struct stat owner {};
    std::string distrust;
    if (::fstat(dir_, &owner) != 0)
        distrust = std::strerror(errno);
    else if (owner.st_uid != ::geteuid() && owner.st_uid != 0)
        distrust = "belongs to another user";
    else if ((owner.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        distrust = "others may write to it";
    if (!distrust.empty()) {
        failure_ = folder_ + ": " + distrust;
        close();
        return false;
    }
    folderId_ = idOf(owner);
    // Read-write only to look at the last byte; every write appends. Opened in the folder
    // just checked, never through a link, and without waiting on whatever is not a file.
    fd_ = ::openat(dir_, name_.c_str(),
                   O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                   0600);
    if (fd_ < 0) {
        if (errno == ELOOP) {
            failure_ = path_ + ": a symbolic link, not followed";
            close();
        } else {
            fail(path_, errno);
        }
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail(path_, errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        failure_ = path_ + ": not a regular file";
        close();
        return false;
    }
    fileId_ = idOf(info);
    if (::fcntl(fd_, F_SETFL, O_APPEND) != 0) {
        fail(path_, errno);
        return false;
    }
    tornEnd_ = false;
    if (info.st_size == 0) return append(std::string(kHistoryHeader) + "\n");
    // A line cut short by a full disk in an earlier run stays one damaged line of its own.
    char last = '\n';
    tornEnd_ = ::pread(fd_, &last, 1, info.st_size - 1) == 1 && last != '\n';
    return true;
}

bool HistoryFile::stillInPlace() const {
    struct stat info {};
    return ::fstatat(AT_FDCWD, folder_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           idOf(info) == folderId_ &&
           ::fstatat(dir_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && idOf(info) == fileId_;
}

bool HistoryFile::append(const std::string& line) {
    // One write for the whole line: appends of two programs never interleave.
    ssize_t written;
    do {
        written = ::write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(line.size())) return true;
    fail(path_, written < 0 ? errno : ENOSPC);
    return false;
}

std::time_t HistoryFile::record(GradeEvent event) {
    if (event.kind != GradeKind::Undo) event.time = std::time(nullptr);
    // A file put in the history's place (what sync tools and editors do: a copy renamed over
    // it), or the history deleted: the grade goes to the file the path leads to now, or to
    // a new one, never to a file no name leads to.
    if (fd_ >= 0 && !stillInPlace()) close();
    if (!open()) return event.time;
    event.pack = resolvedPath(event.pack);
    std::string line = historyLine(event);
    if (tornEnd_) line.insert(0, 1, '\n');
    if (!append(line)) return event.time;
    tornEnd_ = false;
    unsynced_ = true;
    return event.time;
}

void HistoryFile::sessionEnded() {
    if (fd_ < 0 || !unsynced_) return;
    // A sync still running (a slow disk) is left to finish; what follows is synced at the
    // next end or at the program's end.
    if (syncer_.joinable() && !syncDone_) return;
    joinSync();
    if (fd_ < 0) return;
    unsynced_ = false;
    // The thread syncs a descriptor of its own, so closing ours never pulls it away.
    const int fd = ::dup(fd_);
    if (fd < 0) {
        fail(path_, errno);
        return;
    }
    syncDone_ = false;
    syncer_ = startBackgroundThread([this, fd] {
        if (::fdatasync(fd) != 0) syncError_ = errno;
        ::close(fd);
        syncDone_ = true;
    });
    if (!syncer_.joinable()) {
        syncDone_ = true;
        if (::fdatasync(fd) != 0) fail(path_, errno);
        ::close(fd);
    }
}

}  // namespace vk
