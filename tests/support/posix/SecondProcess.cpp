#include "tests/support/SecondProcess.h"
#include "platform/Files.h"
#include "tests/support/posix/LockedElsewhere.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

short LockOf(THolding holding) {
    switch (holding) {
    case THolding::ReadingSharingReading:
    case THolding::ReadingSharingReadingAndWriting:
        return F_RDLCK;
    case THolding::WritingSharingReading:
    case THolding::WritingSharingReadingAndWriting:
    case THolding::WritingSharingNothing:
        return F_WRLCK;
    case THolding::ReadingSharingNothing:
        break;
    }
    throw std::runtime_error("a whole-file lock cannot hold a file that way");
}

/// Takes the lock of the kind over the whole of the open file; false when it cannot.
bool TakeLock(int fd, TLockKind kind) {
    struct flock lock {};
    lock.l_whence = SEEK_SET;
    switch (kind) {
    case TLockKind::OfdRead:
    case TLockKind::OfdWrite:
        lock.l_type = kind == TLockKind::OfdRead ? F_RDLCK : F_WRLCK;
        return fcntl(fd, F_OFD_SETLK, &lock) == 0;
    case TLockKind::ProcessRead:
    case TLockKind::ProcessWrite:
        lock.l_type = kind == TLockKind::ProcessRead ? F_RDLCK : F_WRLCK;
        return fcntl(fd, F_SETLK, &lock) == 0;
    case TLockKind::FlockShared:
        return flock(fd, LOCK_SH | LOCK_NB) == 0;
    case TLockKind::FlockExclusive:
        return flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    return false;
}

bool Reads(TLockKind kind) {
    return kind == TLockKind::OfdRead || kind == TLockKind::ProcessRead || kind == TLockKind::FlockShared;
}

/// A forked process that opens the file and holds a whole-file lock on it until its pipe closes.
struct THolderProcess {
    THolderProcess(const std::string& path, TLockKind kind) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            throw std::runtime_error("pipe failed");
        Pid = fork();
        if (Pid == 0) {
            close(ready[0]);
            close(release[1]);
            int fd = open(path.c_str(), Reads(kind) ? O_RDONLY : O_RDWR);
            char ok = fd >= 0 && TakeLock(fd, kind) ? '1' : '0';
            if (write(ready[1], &ok, 1) != 1)
                _exit(2);
            char byte;
            while (read(release[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        Release = release[1];
        char ok = '0';
        const bool answered = read(ready[0], &ok, 1) == 1;
        close(ready[0]);
        if (!answered || ok != '1') {
            End();
            throw std::runtime_error("the second process could not lock the file");
        }
    }
    ~THolderProcess() { End(); }

    void End() {
        if (Release >= 0)
            close(Release);
        Release = -1;
        if (Pid > 0) {
            int status;
            waitpid(Pid, &status, 0);
        }
        Pid = -1;
    }

    pid_t Pid = -1;
    int Release = -1;
};

} // namespace

struct TFileHeldElsewhere::THolder : THolderProcess {
    using THolderProcess::THolderProcess;
};

TFileHeldElsewhere::TFileHeldElsewhere(const std::string& path, THolding holding)
    : FHolder(std::make_unique<THolder>(path, LockOf(holding) == F_RDLCK ? TLockKind::OfdRead : TLockKind::OfdWrite)) {}

TFileHeldElsewhere::~TFileHeldElsewhere() = default;

bool SetWindowsAttributes(const std::string& path, std::uint32_t attributes) {
    // As Wine and Samba write them.
    char value[16];
    const int length = std::snprintf(value, sizeof value, "0x%x", attributes);
    return setxattr(path.c_str(), "user.DOSATTRIB", value, static_cast<std::size_t>(length), 0) == 0;
}

std::uint32_t WindowsAttributesOf(const std::string& path) {
    char value[64];
    const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
    if (length < 0)
        return 0;
    return ParseDosAttrib(std::string_view(value, static_cast<std::size_t>(length))).value_or(0);
}

struct TFileLockedElsewhere::THolder : THolderProcess {
    using THolderProcess::THolderProcess;
};

TFileLockedElsewhere::TFileLockedElsewhere(const std::string& path, TLockKind kind)
    : FHolder(std::make_unique<THolder>(path, kind)) {}

TFileLockedElsewhere::~TFileLockedElsewhere() = default;

const char* LockKindName(TLockKind kind) {
    static const char* const names[] = {"an OFD read lock",       "an OFD write lock",   "a process's read lock",
                                        "a process's write lock", "a shared flock lock", "an exclusive flock lock"};
    return names[static_cast<int>(kind)];
}
