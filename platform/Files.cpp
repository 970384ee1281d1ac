#include "platform/Files.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Memory.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>

namespace {

/// Closes the descriptor when it goes, whatever happened meanwhile.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    ~TFileHandle() {
        if (FFd >= 0)
            FileCalls().Close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    int Fd() const { return FFd; }

private:
    int FFd;
};

std::string CheckedSystemPath(const String& fileName, const char* error) {
    // A NUL would cut the name short at the system boundary and name another file.
    if (fileName.find('\0') != String::npos)
        throw EFOpenError(error);
    return SystemPath(fileName);
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = FileCalls().Open(path.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockWholeFile(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return FileCalls().SetLock(fd, &lock) == 0;
}

/// Reads the file from its start to its end; expected is its size as last seen.
bool ReadToEnd(int fd, String& content, std::size_t expected) {
    std::size_t size = 0;
    // One byte more than expected, so that seeing the end needs no second buffer of the whole size.
    ReserveRoom(content, expected + 1);
    content.resize(expected + 1);
    for (;;) {
        if (size == content.size())
            content.resize(content.size() * 2);
        ssize_t got = FileCalls().PRead(fd, content.data() + size, content.size() - size, static_cast<off_t>(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    content.resize(size);
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = FileCalls().PWrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<std::uint32_t> ReadAttributeValue(int fd, const char* name,
                                                std::optional<std::uint32_t> (*parse)(std::string_view)) {
    ssize_t size = FileCalls().FGetXattr(fd, name, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    size = FileCalls().FGetXattr(fd, name, value.data(), value.size());
    if (size < 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    return parse(value);
}

/// The Windows attributes where Linux keeps them: NTFS's own attribute first, then Wine's and Samba's.
std::uint32_t WindowsAttributes(int fd) {
    if (auto ntfs = ReadAttributeValue(fd, "system.ntfs_attrib", ParseNtfsAttrib))
        return *ntfs;
    if (auto dos = ReadAttributeValue(fd, "user.DOSATTRIB", ParseDosAttrib))
        return *dos;
    return 0;
}

bool Reserve(int fd, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<off_t>::max()))
        return false;
    // Keeping the size lets a failed reservation leave the file exactly as it was.
    int result;
    do
        result = FileCalls().FAllocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    return result == 0 || errno == EOPNOTSUPP;
}

bool Truncate(int fd, std::size_t size) {
    int result;
    do
        result = FileCalls().FTruncate(fd, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    return result == 0;
}

/// Writes bytes over the file from the start and cuts it to their length, on disk when it returns true.
bool ReplaceContent(int fd, std::string_view bytes) {
    return WriteAll(fd, bytes) && Truncate(fd, bytes.size()) && FileCalls().FDataSync(fd) == 0;
}

} // namespace

std::string SystemPath(const String& fileName) {
    std::string path = AnsiToUtf8(fileName);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

String ReadWholeFile(const String& fileName) {
    static const char* const error = "Cannot open file";
    std::string path = CheckedSystemPath(fileName, error);
    // Non-blocking, so that a FIFO or a device cannot hang the caller before it is refused.
    TFileHandle file(OpenRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Fd() < 0)
        throw EFOpenError(error);
    struct stat status {};
    if (FileCalls().FStat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode))
        throw EFOpenError(error);
    // A shared read lock: it fails while a writer holds the file and keeps writers out meanwhile.
    if (!LockWholeFile(file.Fd(), F_RDLCK))
        throw EFOpenError(error);
    String content;
    if (!ReadToEnd(file.Fd(), content, static_cast<std::size_t>(status.st_size)))
        throw EReadError("Cannot read file");
    return content;
}

void WriteWholeFile(const String& fileName, std::string_view bytes) {
    static const char* const error = "Cannot create file";
    std::string path = CheckedSystemPath(fileName, error);
    const int flags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool created = true;
    int fd = OpenRetrying(path, flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = OpenRetrying(path, flags);
    }
    TFileHandle file(fd);
    if (file.Fd() < 0)
        throw EFCreateError(error);

    // Everything that can refuse the save is checked before any byte changes.
    auto refuse = [&]() {
        if (created)
            FileCalls().Unlink(path.c_str());
        throw EFCreateError(error);
    };
    struct stat status {};
    if (FileCalls().FStat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode))
        refuse();
    if (!created) {
        // Root passes the mode bits, but a read-only file refuses the save for everybody.
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            refuse();
        if (WindowsAttributes(file.Fd()) & (faReadOnly | faHidden | faSysFile))
            refuse();
    }
    if (!LockWholeFile(file.Fd(), F_WRLCK))
        refuse();
    String old;
    if (!created && !ReadToEnd(file.Fd(), old, static_cast<std::size_t>(status.st_size)))
        refuse();
    if (bytes.size() > old.size() && !Reserve(file.Fd(), bytes.size()))
        refuse();

    if (!ReplaceContent(file.Fd(), bytes)) {
        if (created)
            FileCalls().Unlink(path.c_str());
        else
            ReplaceContent(file.Fd(), old);
        throw EWriteError("Cannot write file");
    }
    // The bytes are on disk once fdatasync has succeeded, so what close reports no longer matters.
}

std::optional<std::uint32_t> ParseNtfsAttrib(std::string_view value) {
    if (value.size() != 4)
        return std::nullopt;
    std::uint32_t attributes = 0;
    for (int i = 3; i >= 0; --i)
        attributes = (attributes << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(i)]);
    return attributes;
}

std::optional<std::uint32_t> ParseDosAttrib(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X') || value.size() > 10)
        return std::nullopt;
    std::uint32_t attributes = 0;
    for (char c : value.substr(2)) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        attributes = (attributes << 4) | static_cast<std::uint32_t>(digit);
    }
    return attributes;
}
