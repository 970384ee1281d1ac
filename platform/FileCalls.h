#pragma once

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

/// The system calls that the file services make, one entry each, so that a test can make any of them fail.
struct TFileCalls {
    /// openat(folder, path, flags, mode); AT_FDCWD as the folder takes a relative path from the working folder.
    std::function<int(int folder, const char* path, int flags, mode_t mode)> OpenAt;
    std::function<int(int fd)> Close;
    std::function<int(int fd, struct stat* status)> FStat;
    /// fstatat(folder, path, status, flags): the file that the name leads to now.
    std::function<int(int folder, const char* path, struct stat* status, int flags)> FStatAt;
    /// readlinkat(fd, "", buffer, size): the target of the symbolic link that an O_PATH descriptor holds.
    std::function<ssize_t(int fd, char* buffer, size_t size)> ReadLink;
    std::function<int(int fd, struct statfs* status)> FStatFs;
    std::function<ssize_t(int fd, const char* name, void* value, size_t size)> FGetXattr;
    /// fcntl(fd, F_OFD_SETLK, lock): a non-blocking lock held by the open file description.
    std::function<int(int fd, struct flock* lock)> SetLock;
    /// flock(fd, operation): a BSD lock, which Linux keeps apart from the locks of fcntl.
    std::function<int(int fd, int operation)> Flock;
    std::function<ssize_t(int fd, void* buffer, size_t count, off_t offset)> PRead;
    std::function<ssize_t(int fd, const void* buffer, size_t count, off_t offset)> PWrite;
    std::function<int(int fd, int mode, off_t offset, off_t length)> FAllocate;
    /// lseek(fd, offset, whence), for SEEK_DATA and SEEK_HOLE.
    std::function<off_t(int fd, off_t offset, int whence)> Seek;
    std::function<int(int fd, off_t length)> FTruncate;
    std::function<int(int fd)> FDataSync;
    /// unlinkat(folder, path, 0).
    std::function<int(int folder, const char* path)> UnlinkAt;
    std::function<uid_t()> EffectiveUser;
};

/// The calls as the system makes them.
TFileCalls SystemFileCalls();
/// The calls in use by the file services: the system's, unless a test replaced some.
TFileCalls& FileCalls();

/// Keeps the calls in use as they were when it was made and puts them back when it goes.
class TScopedFileCalls {
public:
    TScopedFileCalls() : FSaved(FileCalls()) {}
    ~TScopedFileCalls() { FileCalls() = FSaved; }
    TScopedFileCalls(const TScopedFileCalls&) = delete;
    TScopedFileCalls& operator=(const TScopedFileCalls&) = delete;

private:
    TFileCalls FSaved;
};
