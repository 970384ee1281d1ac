#include "platform/FileCalls.h"

#include <sys/xattr.h>
#include <unistd.h>

TFileCalls SystemFileCalls() {
    TFileCalls calls;
    calls.Open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.Close = [](int fd) { return ::close(fd); };
    calls.FStat = [](int fd, struct stat* status) { return ::fstat(fd, status); };
    calls.Stat = [](const char* path, struct stat* status) { return ::stat(path, status); };
    calls.LStat = [](const char* path, struct stat* status) { return ::lstat(path, status); };
    calls.FStatFs = [](int fd, struct statfs* status) { return ::fstatfs(fd, status); };
    calls.FGetXattr = [](int fd, const char* name, void* value, size_t size) {
        return ::fgetxattr(fd, name, value, size);
    };
    calls.SetLock = [](int fd, struct flock* lock) { return ::fcntl(fd, F_OFD_SETLK, lock); };
    calls.PRead = [](int fd, void* buffer, size_t count, off_t offset) { return ::pread(fd, buffer, count, offset); };
    calls.PWrite = [](int fd, const void* buffer, size_t count, off_t offset) {
        return ::pwrite(fd, buffer, count, offset);
    };
    calls.FAllocate = [](int fd, int mode, off_t offset, off_t length) {
        return ::fallocate(fd, mode, offset, length);
    };
    calls.FTruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
    calls.FDataSync = [](int fd) { return ::fdatasync(fd); };
    calls.Unlink = [](const char* path) { return ::unlink(path); };
    calls.EffectiveUser = [] { return ::geteuid(); };
    return calls;
}

TFileCalls& FileCalls() {
    static TFileCalls calls = SystemFileCalls();
    return calls;
}
