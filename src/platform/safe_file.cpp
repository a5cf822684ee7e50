#include "platform/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/file_calls.h"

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

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

std::size_t nameMaxOf(const std::string& folder) {
    const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : 255;
}

std::string realPathOf(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) raise(errno);
    return resolved;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

// Refuses what the user may not write, as opening it for writing would: the rename that
// replaces a file needs only the folder's permission, never the file's.
void refuseUnwritable(const std::string& path, int access) {
    if (::faccessat(AT_FDCWD, path.c_str(), access, AT_EACCESS) != 0) raise(errno);
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// ---- the temporary files the signal handlers remove

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A handler may not allocate, so the paths live in fixed storage; a slot is only filled or
// emptied while the signals are held.
struct Pending {
    char path[PATH_MAX];
    volatile sig_atomic_t used;
};
constexpr int kPendingSlots = 4;
Pending gPending[kPendingSlots];

void removePendingAndExit(int signal) {
    for (Pending& pending : gPending)
        if (pending.used) ::unlink(pending.path);
    ::_exit(128 + signal);
}

void installCleanup() {
    static const bool installed = [] {
        for (int signal : kCleanedSignals) {
            struct sigaction old {};
            // A signal ignored on purpose (a hang-up under nohup) stays ignored.
            if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = removePendingAndExit;
            sigfillset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kCleanedSignals) sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t old_;
};

// Call with the signals held. -1 when no slot is free or the path does not fit: the file is
// then written all the same, only not removed by a signal.
int holdForSignals(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int slot = 0; slot < kPendingSlots; ++slot) {
        if (gPending[slot].used) continue;
        std::memcpy(gPending[slot].path, path.c_str(), path.size() + 1);
        gPending[slot].used = 1;
        return slot;
    }
    return -1;
}

void releaseForSignals(int slot) {
    if (slot >= 0) gPending[slot].used = 0;
}

std::uint32_t nameHash(const std::string& name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

int openForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) raise(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        raise(EISDIR);
    }
    return fd;
}

}  // namespace

std::string readWholeFile(const std::string& path) {
    const Descriptor file{openForReading(path)};
    std::string bytes;
    // A history of a million grades is read at once: growing it by doubling would copy
    // and fault in the pages three times over.
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            raise(errno);
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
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

int makeParentFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// ---- locks

std::optional<FileLock> FileLock::tryLock(const std::string& path) {
    // Bounded: a name replaced as fast as it can be opened belongs to a busy program.
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
        constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        int fd = ::open(path.c_str(), O_RDONLY | kFlags);
        if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kFlags);
        if (fd < 0) raise(errno);
        Descriptor file{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0) raise(errno);
        if (!S_ISREG(st.st_mode)) throw SystemError(EINVAL, "not a regular file");
        if (fileCalls().lock(fd) != 0) {
            if (errno == EWOULDBLOCK) return std::nullopt;
            // A file system without locks (some network mounts) cannot be guarded.
            if (errno != ENOLCK && errno != EINVAL && errno != EOPNOTSUPP) raise(errno);
        }
        switch (namingOf(path.c_str(), fd)) {
            case Naming::Same:
                file.fd = -1;
                return FileLock(fd);
            case Naming::Gone:
                raise(ENOENT);
            case Naming::Other:
                break;
        }
    }
    return std::nullopt;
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

// ---- writing

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      kind_(other.kind_),
      replace_(other.replace_),
      lock_(std::move(other.lock_)),
      owner_(other.owner_),
      group_(other.group_),
      mode_(other.mode_),
      temporary_(std::move(other.temporary_)),
      fd_(other.fd_),
      pendingSlot_(other.pendingSlot_),
      begun_(other.begun_) {
    other.temporary_.clear();
    other.fd_ = -1;
    other.pendingSlot_ = -1;
    other.lock_.reset();
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (temporary_.empty()) return;
    SignalsHeld held;
    ::unlink(temporary_.c_str());
    releaseForSignals(pendingSlot_);
    pendingSlot_ = -1;
    temporary_.clear();
}

OutputFile::Claim OutputFile::claim(Replace replace) {
    replace_ = replace;
    // From here on, so that a command that writes always ends the same way on a signal.
    installCleanup();
    // Each look can be overtaken by another program: the name looked at again then.
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0) {
            if (errno != ENOENT) raise(errno);
            struct stat link {};
            if (::lstat(path_.c_str(), &link) == 0) {
                // Never a file made where a link points: in a shared folder the link may be
                // anybody's.
                if (S_ISLNK(link.st_mode))
                    throw SystemError(ENOENT,
                                      "a symbolic link to a missing file; nothing is made "
                                      "through it");
                continue;
            }
            if (nameOf(path_).empty()) raise(EISDIR);  // "folder/" that does not exist
            target_ = inFolder(realPathOf(folderOf(path_)), nameOf(path_));
            refuseUnwritable(folderOf(target_), W_OK | X_OK);
            kind_ = Kind::New;
            return Claim::Ready;
        }
        if (S_ISDIR(st.st_mode)) raise(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            if (S_ISBLK(st.st_mode) && replace != Replace::Allowed) return Claim::Exists;
            if (replace == Replace::Existing)
                throw SystemError(EINVAL, "not a regular file; nothing can be added to it");
            refuseUnwritable(path_, W_OK);
            target_ = path_;
            kind_ = Kind::Stream;
            return Claim::Ready;
        }
        if (replace == Replace::Never) return Claim::Exists;
        target_ = realPathOf(path_);
        refuseUnwritable(target_, W_OK);
        refuseUnwritable(folderOf(target_), W_OK | X_OK);
        std::optional<FileLock> lock;
        try {
            lock = FileLock::tryLock(target_);
        } catch (const SystemError& e) {
            if (e.error() == ENOENT) continue;  // removed since the first look
            throw;
        }
        if (!lock) return Claim::InUse;
        struct stat held {};
        if (::fstat(lock->fd_, &held) != 0) raise(errno);
        owner_ = held.st_uid;
        group_ = held.st_gid;
        mode_ = held.st_mode & 07777;
        lock_ = std::move(lock);
        kind_ = Kind::Regular;
        return Claim::Ready;
    }
    return Claim::InUse;
}

void OutputFile::write(std::string_view bytes) {
    append(bytes);
    commit();
}

void OutputFile::append(std::string_view bytes) {
    try {
        begin();
        writeAll(fd_, bytes);
    } catch (...) {
        discard();
        throw;
    }
}

void OutputFile::begin() {
    if (begun_) return;
    if (kind_ == Kind::Unclaimed) throw std::logic_error("an output written before its claim");
    begun_ = true;
    if (kind_ == Kind::Stream) {
        openStream();
        return;
    }
    removeStaleTemporaries();
    const std::string folder = folderOf(target_);
    const std::string pattern = temporaryNamePattern(nameOf(target_), nameMaxOf(folder));
    if (pattern.empty()) raise(ENAMETOOLONG);
    std::string temporary = inFolder(folder, pattern);
    {
        SignalsHeld held;
        fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd_ < 0) raise(errno);
        temporary_ = std::move(temporary);
        pendingSlot_ = holdForSignals(temporary_);
    }
    // Held while it is written, so that another write to the same file never takes it for
    // one a SIGKILL left behind.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    mode_t mode;
    if (kind_ == Kind::Regular) {
        // Root replacing another user's pack gives it back to that user; anyone else keeps
        // at least the group where they belong to it.
        if ((owner_ != ::geteuid() || group_ != ::getegid()) &&
            ::fchown(fd_, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0) {
            // When even the group is not ours to give, the new file stays the writer's.
            [[maybe_unused]] const int groupKept =
                ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(group_));
        }
        mode = static_cast<mode_t>(mode_);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) raise(errno);
}

void OutputFile::openStream() {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (target_.size() >= sizeof address.sun_path) raise(ENAMETOOLONG);
        std::memcpy(address.sun_path, target_.c_str(), target_.size() + 1);
        for (int type : {SOCK_STREAM, SOCK_SEQPACKET}) {
            const int socket = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
            if (socket < 0) raise(errno);
            if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                0) {
                fd_ = socket;
                return;
            }
            const int error = errno;
            ::close(socket);
            if (error != EPROTOTYPE) raise(error);
        }
        raise(EPROTOTYPE);
    }
    // A FIFO waits here for its reader, as a shell's redirection does.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) raise(errno);
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
        throw SystemError(EAGAIN, "became a regular file meanwhile; nothing written");
}

void OutputFile::removeStaleTemporaries() const {
    const std::string folder = folderOf(target_);
    const std::string name = nameOf(target_);
    const std::size_t nameMax = nameMaxOf(folder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const std::time_t aMinuteAgo = std::time(nullptr) - 60;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryNameOf(entry->d_name, name, nameMax)) continue;
        const Descriptor file{
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat st {};
        if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_mtime > aMinuteAgo || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat named {};
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, st))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

void OutputFile::commit() {
    try {
        begin();  // an empty output is written all the same
        if (kind_ == Kind::Stream) {
            const int fd = fd_;
            fd_ = -1;
            if (::close(fd) != 0 && errno != EINTR) raise(errno);
            return;
        }
        if (::fsync(fd_) != 0) raise(errno);
        if (kind_ == Kind::Regular) {
            // A program that takes no lock may have put another file in its place.
            const Naming naming = namingOf(target_.c_str(), lock_->fd_);
            if (naming == Naming::Other)
                throw SystemError(EAGAIN, "replaced by another program meanwhile; nothing written");
            if (naming == Naming::Gone)
                throw SystemError(EAGAIN, "removed by another program meanwhile; nothing written");
            if (::rename(temporary_.c_str(), target_.c_str()) != 0) raise(errno);
        } else {
            placeNew();
        }
    } catch (...) {
        discard();
        throw;
    }
    {
        SignalsHeld held;
        releaseForSignals(pendingSlot_);
        pendingSlot_ = -1;
        temporary_.clear();
    }
    // Closed only now: its lock kept it from being taken for a leftover until it was placed.
    ::close(fd_);
    fd_ = -1;
    lock_.reset();
    int failed;
    do {
        failed = fileCalls().syncFolder(target_.c_str());
    } while (failed == EINTR);
    // Written: saying only that the write failed would have it made again (an --append
    // adding its cards twice).
    if (failed)
        throw SystemError(failed,
                          "written (it holds the new contents), but the disk failed to "
                          "confirm it: " +
                              std::string(std::strerror(failed)));
}

void OutputFile::placeNew() {
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EEXIST) raise(errno);
    if (replace_ == Replace::Never) raise(EEXIST);
    if (replace_ == Replace::Existing)
        throw SystemError(EAGAIN, "made by another program meanwhile; nothing written");
    // Another writer made it first: it is replaced as asked, once its lock is ours.
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0) raise(errno);
    if (!S_ISREG(st.st_mode)) raise(EEXIST);
    refuseUnwritable(target_, W_OK);
    const std::optional<FileLock> lock = FileLock::tryLock(target_);
    if (!lock)
        throw SystemError(EBUSY,
                          "in use by another program; try again when it has closed the pack");
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) raise(errno);
}

void writeFileSafely(const std::string& path, std::string_view bytes, Replace replace) {
    OutputFile file(path);
    switch (file.claim(replace)) {
        case OutputFile::Claim::Exists:
            raise(EEXIST);
        case OutputFile::Claim::InUse:
            raise(EBUSY);
        case OutputFile::Claim::Ready:
            break;
    }
    file.write(bytes);
}

// ---- temporary names

std::string temporaryNamePattern(const std::string& name, std::size_t nameMax) {
    constexpr std::string_view kRandom = ".XXXXXX";
    std::string plain = "." + name + std::string(kRandom);
    if (plain.size() <= nameMax) return plain;
    // ".", a prefix, "~", 8 hex digits of the whole name's hash, ".XXXXXX".
    constexpr std::size_t kFixed = 1 + 1 + 8 + kRandom.size();
    if (nameMax <= kFixed) return {};
    std::size_t keep = std::min(name.size(), nameMax - kFixed);
    // Never half a UTF-8 character: name[keep] is the first byte left out.
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(nameHash(name)));
    std::string temporary = ".";
    return temporary.append(name, 0, keep).append("~").append(hash).append(kRandom);
}

bool isTemporaryNameOf(std::string_view entry, const std::string& name, std::size_t nameMax) {
    const std::string pattern = temporaryNamePattern(name, nameMax);
    constexpr std::size_t kRandomLetters = 6;
    if (pattern.empty() || entry.size() != pattern.size()) return false;
    const std::size_t fixed = pattern.size() - kRandomLetters;
    if (entry.substr(0, fixed) != std::string_view(pattern).substr(0, fixed)) return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(fixed), entry.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::vector<std::string> leftoverTemporaryFiles(const std::string& path) {
    std::string target = path;
    struct stat link {};
    char resolved[PATH_MAX];
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::realpath(path.c_str(), resolved))
        target = resolved;
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);
    const std::size_t nameMax = nameMaxOf(folder);
    const bool here = target.find('/') == std::string::npos;
    std::vector<std::string> leftovers;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return leftovers;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryNameOf(entry->d_name, name, nameMax)) continue;
        const Descriptor file{
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat st {};
        // A write under way holds its temporary file's lock.
        if (file.fd >= 0 && ::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) &&
            ::flock(file.fd, LOCK_SH | LOCK_NB) == 0)
            leftovers.push_back(here ? std::string(entry->d_name)
                                     : inFolder(folder, entry->d_name));
    }
    ::closedir(dir);
    std::sort(leftovers.begin(), leftovers.end());
    return leftovers;
}

}  // namespace vk
