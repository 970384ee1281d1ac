#include "tests/support/SecondProcess.h"
#include "platform/Files.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fcntl.h>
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

} // namespace

/// A forked process that opens the file and holds a whole-file lock on it until its pipe closes.
struct TFileHeldElsewhere::THolder {
    THolder(const std::string& path, short type) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            throw std::runtime_error("pipe failed");
        Pid = fork();
        if (Pid == 0) {
            close(ready[0]);
            close(release[1]);
            int fd = open(path.c_str(), type == F_RDLCK ? O_RDONLY : O_RDWR);
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            char ok = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0 ? '1' : '0';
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
    ~THolder() { End(); }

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

TFileHeldElsewhere::TFileHeldElsewhere(const std::string& path, THolding holding)
    : FHolder(std::make_unique<THolder>(path, LockOf(holding))) {}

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
