#pragma once
// The system calls a RecordFile makes on an open pack, gathered in one table so that a
// test can put a failing disk beneath the whole program. The program never changes the
// table: it always runs on the operating system's own calls. Kept out of record_file.h so
// that the screens, which include that header, never see the POSIX types used here.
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
};

// pread, pwrite, fdatasync, ftruncate, fstat and syncFolderOf themselves.
const FileCalls& realFileCalls();

// Tests only: every RecordFile makes its calls through `calls` from now on, nullptr
// brings back the real ones. The table must outlive its use, and is swapped only while no
// other thread is inside a file operation (before a scenario starts, after it ended).
void setFileCallsForTesting(const FileCalls* calls);

}  // namespace vk
