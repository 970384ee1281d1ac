#include "platform/FileCalls.h"

#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

TFileCalls SystemFileCalls() {
    TFileCalls calls;
    calls.OpenAt = [](int folder, const char* path, int flags, mode_t mode) {
        return ::openat(folder, path, flags, mode);
    };
    calls.Close = [](int fd) { return ::close(fd); };
    calls.FStat = [](int fd, struct stat* status) { return ::fstat(fd, status); };
    calls.FStatAt = [](int folder, const char* path, struct stat* status, int flags) {
        return ::fstatat(folder, path, status, flags);
    };
    calls.ReadLink = [](int fd, char* buffer, size_t size) { return ::readlinkat(fd, "", buffer, size); };
    calls.FStatFs = [](int fd, struct statfs* status) { return ::fstatfs(fd, status); };
    calls.FGetXattr = [](int fd, const char* name, void* value, size_t size) {
        return ::fgetxattr(fd, name, value, size);
    };
    calls.SetLock = [](int fd, struct flock* lock) { return ::fcntl(fd, F_OFD_SETLK, lock); };
    calls.Flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.PRead = [](int fd, void* buffer, size_t count, off_t offset) { return ::pread(fd, buffer, count, offset); };
    calls.PWrite = [](int fd, const void* buffer, size_t count, off_t offset) {
        return ::pwrite(fd, buffer, count, offset);
    };
    calls.FAllocate = [](int fd, int mode, off_t offset, off_t length) {
        return ::fallocate(fd, mode, offset, length);
    };
    calls.Seek = [](int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); };
    calls.FTruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
    calls.FDataSync = [](int fd) { return ::fdatasync(fd); };
    calls.UnlinkAt = [](int folder, const char* path) { return ::unlinkat(folder, path, 0); };
    calls.EffectiveUser = [] { return ::geteuid(); };
    return calls;
}

TFileCalls& FileCalls() {
    static TFileCalls calls = SystemFileCalls();
    return calls;
}
