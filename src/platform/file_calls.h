#pragma once
// The system calls the file code makes on an open pack, gathered in one table so that a
// test can put a failing disk (or another program's move at the worst moment) beneath
// both programs. The program never changes the table: it always runs on the operating
// system's own calls. Kept out of record_file.h so that the screens, which include that
// header, never see the POSIX types used here.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace vk {

struct FileCalls {
    ssize_t (*readAt)(int fd, void* buffer, std::size_t count, off_t offset);
    ssize_t (*writeAt)(int fd, const void* buffer, std::size_t count, off_t offset);
    int (*syncData)(int fd);
    int (*cutTo)(int fd, off_t length);
    int (*status)(int fd, struct stat* st);
    int (*syncFolder)(const char* path);  // the folder holding `path`; 0 or an errno
    int (*lock)(int fd);                  // exclusive, without waiting; 0 or -1 and errno
};

// pread, pwrite, fdatasync, ftruncate, fstat, syncFolderOf and flock themselves.
const FileCalls& realFileCalls();

// The table in force.
const FileCalls& fileCalls();

// Tests only: every file operation makes its calls through `calls` from now on, nullptr
// brings back the real ones. The table must outlive its use, and is swapped only while no
// other thread is inside a file operation (before a scenario starts, after it ended).
void setFileCallsForTesting(const FileCalls* calls);

// What a name leads to now, compared with a file held open.
enum class Naming { Same, Other, Gone };

// Whether `path` (through links) still names the file open as `fd`. A lock is taken on a
// descriptor opened before it: when another program renamed a new file over the name in
// between, the lock guards a file nobody reaches any more. A file whose status cannot be
// read counts as the same: the next operation on it reports the failure.
Naming namingOf(const char* path, int fd);

}  // namespace vk
