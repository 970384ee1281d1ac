#pragma once

// The file calls of a POSIX system, one row each; platform/FileCalls.h tells what the columns mean. Here a failure
// leaves its error in errno, and the errors that the file services go on from include EINTR, after which they make
// the call again.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

// clang-format off
#define PLOMRIK_FILE_CALLS(PLOMRIK_FILE_CALL, PLOMRIK_FILE_QUESTION)                                                    \
    /* openat(folder, path, flags, mode); AT_FDCWD as the folder takes a relative path from the working folder. */     \
    PLOMRIK_FILE_CALL(OpenAt, int(int folder, const char* path, int flags, mode_t mode), ::openat,                     \
                      Open, "openat", -1, (EIO, ENOSPC, EDQUOT, EINVAL), (EINTR), 0, 0, Plain)                         \
    /* Linux frees the descriptor whatever close reports, and the bytes are on disk before it comes. */                \
    PLOMRIK_FILE_CALL(Close, int(int fd), ::close,                                                                     \
                      Close, "close", -1, (), (EINTR, EIO, ENOSPC, EDQUOT), 0, 0, Release)                             \
    PLOMRIK_FILE_CALL(FStat, int(int fd, struct stat* status), ::fstat,                                                \
                      Inspect, "fstat", -1, (EIO), (EINTR), 0, 0, Plain)                                               \
    /* fstatat(folder, path, status, flags): the file that the name leads to now. */                                   \
    PLOMRIK_FILE_CALL(FStatAt, int(int folder, const char* path, struct stat* status, int flags), ::fstatat,           \
                      Inspect, "fstatat", -1, (EIO), (EINTR), 0, 0, Plain)                                             \
    /* readlinkat(fd, "", buffer, size): the target of the symbolic link that an O_PATH descriptor holds. */           \
    PLOMRIK_FILE_CALL(ReadLink, ssize_t(int fd, char* buffer, size_t size),                                            \
                      [](int fd, char* buffer, size_t size) { return ::readlinkat(fd, "", buffer, size); },            \
                      Inspect, "readlinkat", -1, (EIO), (EINTR), 0, 0, Plain)                                          \
    PLOMRIK_FILE_CALL(FStatFs, int(int fd, struct statfs* status), ::fstatfs,                                          \
                      Space, "fstatfs", -1, (EIO), (EINTR), 0, 0, Plain)                                                \
    /* A file system without extended attributes has no Windows attributes to refuse a save. */                       \
    PLOMRIK_FILE_CALL(FGetXattr, ssize_t(int fd, const char* name, void* value, size_t size), ::fgetxattr,             \
                      Inspect, "fgetxattr", -1, (EIO), (EINTR, EOPNOTSUPP), 0, 0, Plain)                               \
    /* fcntl(fd, F_OFD_SETLK, lock): a non-blocking lock held by the open file description; a file system that */     \
    /* cannot lock lets the save go on without sharing. */                                                             \
    PLOMRIK_FILE_CALL(SetLock, int(int fd, struct flock* lock),                                                        \
                      [](int fd, struct flock* lock) { return ::fcntl(fd, F_OFD_SETLK, lock); },                       \
                      Lock, "fcntl(F_OFD_SETLK)", -1, (), (EINTR, ENOLCK, EINVAL, EOPNOTSUPP), EAGAIN, 0, Plain)       \
    /* flock(fd, operation): a BSD lock, which Linux keeps apart from the locks of fcntl; another program may */       \
    /* hold one on the file. */                                                                                        \
    PLOMRIK_FILE_CALL(Flock, int(int fd, int operation), ::flock,                                                      \
                      Lock, "flock", -1, (), (EINTR, ENOLCK, EINVAL, EOPNOTSUPP), EWOULDBLOCK, 0, Plain)               \
    PLOMRIK_FILE_CALL(PRead, ssize_t(int fd, void* buffer, size_t count, off_t offset), ::pread,                       \
                      Read, "pread", -1, (EIO), (EINTR), 0, 0, Transfer)                                               \
    /* lseek(fd, offset, whence), for SEEK_DATA and SEEK_HOLE; a file system that cannot tell its holes from its */    \
    /* data is read whole. */                                                                                          \
    PLOMRIK_FILE_CALL(Seek, off_t(int fd, off_t offset, int whence), ::lseek,                                          \
                      Read, "lseek", -1, (), (EINTR, EIO, EINVAL), 0, 0, Plain)                                        \
    PLOMRIK_FILE_CALL(PWrite, ssize_t(int fd, const void* buffer, size_t count, off_t offset), ::pwrite,               \
                      Write, "pwrite", -1, (EIO, ENOSPC, EFBIG, EDQUOT), (EINTR), 0, 0, Transfer)                      \
    /* A file system that cannot reserve lets the save go on without. */                                               \
    PLOMRIK_FILE_CALL(FAllocate, int(int fd, int mode, off_t offset, off_t length), ::fallocate,                       \
                      Reserve, "fallocate", -1, (EIO, ENOSPC, EFBIG, EDQUOT), (EINTR, EOPNOTSUPP), 0, 0, Plain)        \
    PLOMRIK_FILE_CALL(FTruncate, int(int fd, off_t length), ::ftruncate,                                               \
                      Truncate, "ftruncate", -1, (EIO, EFBIG, EINVAL), (EINTR), 0, 0, Plain)                           \
    /* sync_file_range(fd, offset, count, SYNC_FILE_RANGE_WRITE): sends a range on its way to the disk without */   \
    /* waiting; where it cannot, the flush that follows sends it, and tells of any failure to write it. */             \
    PLOMRIK_FILE_CALL(StartWriteBack, int(int fd, off_t offset, off_t count),                                          \
                      [](int fd, off_t offset, off_t count) {                                                          \
                          return ::sync_file_range(fd, offset, count, SYNC_FILE_RANGE_WRITE);                          \
                      },                                                                                               \
                      Flush, "sync_file_range", -1, (), (EINTR, EIO, ENOMEM, ENOSPC, EINVAL, ESPIPE), 0, 0, Plain)    \
    PLOMRIK_FILE_CALL(FDataSync, int(int fd), ::fdatasync,                                                             \
                      Flush, "fdatasync", -1, (EIO, ENOSPC, EDQUOT, EINVAL), (EINTR), 0, 0, Plain)                     \
    /* unlinkat(folder, path, 0). */                                                                                   \
    PLOMRIK_FILE_CALL(UnlinkAt, int(int folder, const char* path),                                                     \
                      [](int folder, const char* path) { return ::unlinkat(folder, path, 0); },                        \
                      Remove, "unlinkat", -1, (EIO), (EINTR), 0, 0, Plain)                                             \
    PLOMRIK_FILE_QUESTION(EffectiveUser, uid_t(), ::geteuid)
// clang-format on
