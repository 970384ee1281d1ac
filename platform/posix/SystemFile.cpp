#include "platform/SystemFile.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/statfs.h>

// Files with the sharing and attribute rules of Windows, kept with open-file-description locks and the Windows
// attributes that Linux file systems record.

namespace {

const char* const OpenError = "Cannot open file";
const char* const CreateError = "Cannot create file";

/// What a save leaves free beyond its own bytes, so that a save never fills a file system to the last block.
constexpr std::uint64_t Headroom = std::uint64_t(1) << 20;

/// Calls f again for as long as it fails with EINTR. Close never goes through here: Linux frees the descriptor
/// even when close reports EINTR, and a second close could end another thread's file.
template <class F> auto RetryInterrupted(F&& f) {
    auto result = f();
    while (result == -1 && errno == EINTR)
        result = f();
    return result;
}

/// Closes the descriptor when it goes, whatever happened meanwhile, and leaves errno as it found it.
class TFileHandle {
public:
    explicit TFileHandle(int fd = -1) : FFd(fd) {}
    ~TFileHandle() {
        if (FFd >= 0) {
            const int saved = errno;
            FileCalls().Close(FFd);
            errno = saved;
        }
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    int Fd() const { return FFd; }
    /// Gives the descriptor up without closing it.
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd;
};

int FStat(int fd, struct stat& status) {
    return RetryInterrupted([&] { return FileCalls().FStat(fd, &status); });
}

/// Opens the regular file that path leads to; -1 with errno set otherwise, ENOENT when nothing has that name.
/// The name is first taken as a bare reference that opens nothing, so that a device is refused before an open
/// could set it going (a tape rewinds, a watchdog arms); the file is then reopened through that reference, which
/// reaches this very file whatever the name leads to by then.
int OpenRegularFile(const std::string& path, int flags, struct stat& status) {
    TFileHandle reference(RetryInterrupted([&] { return FileCalls().Open(path.c_str(), O_PATH | O_CLOEXEC, 0); }));
    if (reference.Fd() < 0 || FStat(reference.Fd(), status) != 0)
        return -1;
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(reference.Fd());
    return RetryInterrupted([&] { return FileCalls().Open(self.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0); });
}

/// Takes a lock over the whole file; false, with errno set, only while another process holds a conflicting one.
/// A file system that cannot lock (NFS without a lock manager, some FUSE mounts) lets the operation go on without
/// sharing, as refusing would make every load and save fail there.
bool LockWholeFile(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (RetryInterrupted([&] { return FileCalls().SetLock(fd, &lock); }) == 0)
        return true;
    return errno != EAGAIN && errno != EACCES;
}

/// The value of an extended attribute; none where the file has no such attribute; throws where it cannot be read.
std::optional<std::string> ReadAttribute(int fd, const char* name) {
    // The value can change size between asking for the size and reading it; such a race is tried again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t size = RetryInterrupted([&] { return FileCalls().FGetXattr(fd, name, nullptr, 0); });
        if (size >= 0) {
            std::string value(static_cast<std::size_t>(size), '\0');
            size = RetryInterrupted([&] { return FileCalls().FGetXattr(fd, name, value.data(), value.size()); });
            if (size >= 0) {
                value.resize(std::min(value.size(), static_cast<std::size_t>(size)));
                return value;
            }
        }
        if (errno == ENODATA || errno == ENOTSUP)
            return std::nullopt;
        if (errno != ERANGE)
            throw EFCreateError(CreateError, errno);
    }
    throw EFCreateError(CreateError, ERANGE);
}

/// The Windows attributes where Linux keeps them: NTFS's own attribute first, then those of SMB mounts, then
/// Wine's and Samba's.
std::uint32_t WindowsAttributes(int fd) {
    static const struct {
        const char* Name;
        std::optional<std::uint32_t> (*Parse)(std::string_view);
    } sources[] = {
        {"system.ntfs_attrib", ParseNtfsAttrib},
        {"user.cifs.dosattrib", ParseNtfsAttrib},
        {"user.DOSATTRIB", ParseDosAttrib},
    };
    for (const auto& source : sources)
        if (auto value = ReadAttribute(fd, source.Name))
            if (auto attributes = source.Parse(*value))
                return *attributes;
    return 0;
}

/// The file systems that write every changed block to a fresh place, so that overwriting needs free space for
/// every byte written, not only for growth.
bool CopiesOnWrite(const struct statfs& fs) {
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x9123683Eu: // btrfs
    case 0x2FC12FC1u: // ZFS
    case 0xCA451A4Eu: // bcachefs
        return true;
    default:
        return false;
    }
}

/// Refuses, for root, a symbolic link at the name that neither root nor the folder's owner made: in a folder
/// that others may write, such a link would send the text into a file of the link maker's choice.
void RefuseForeignLink(const std::string& path) {
    if (FileCalls().EffectiveUser() != 0)
        return;
    struct stat link {};
    if (RetryInterrupted([&] { return FileCalls().LStat(path.c_str(), &link); }) != 0) {
        if (errno == ENOENT)
            return;
        throw EFCreateError(CreateError, errno);
    }
    if (!S_ISLNK(link.st_mode))
        return;
    std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat owner {};
    if (RetryInterrupted([&] { return FileCalls().Stat(folder.empty() ? "." : folder.c_str(), &owner); }) != 0)
        throw EFCreateError(CreateError, errno);
    if (link.st_uid != 0 && link.st_uid != owner.st_uid)
        throw EFCreateError(CreateError, EACCES);
}

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

} // namespace

std::string SystemPath(const String& fileName) { return AnsiToUtf8(fileName); }

String WindowsPathToSystem(const String& path) {
    String result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

TSystemFile::~TSystemFile() { TFileHandle closed(Fd(FHandle)); }

bool TSystemFile::Fail() {
    FError = errno;
    return false;
}

std::unique_ptr<TSystemFile> TSystemFile::OpenForLoad(const String& fileName) {
    std::unique_ptr<TSystemFile> file(new TSystemFile);
    file->FName = SystemPath(fileName);
    struct stat status {};
    file->FHandle = OpenRegularFile(file->FName, O_RDONLY | O_NONBLOCK, status);
    if (file->FHandle < 0)
        throw EFOpenError(OpenError, errno);
    file->FSize = static_cast<std::uint64_t>(status.st_size);
    // A shared read lock: it fails while a writer holds the file and keeps writers out meanwhile.
    if (!LockWholeFile(Fd(file->FHandle), F_RDLCK))
        throw EFOpenError(OpenError, errno);
    return file;
}

std::unique_ptr<TSystemFile> TSystemFile::OpenForSave(const String& fileName) {
    std::unique_ptr<TSystemFile> file(new TSystemFile);
    const std::string& path = file->FName = SystemPath(fileName);
    RefuseForeignLink(path);
    struct stat status {};
    // Another program may make or remove the name between the tries; a few rounds settle it.
    for (int attempt = 0; attempt < 3 && file->FHandle < 0; ++attempt) {
        int fd = OpenRegularFile(path, O_RDWR | O_NONBLOCK, status);
        if (fd >= 0) {
            file->FHandle = fd;
            // Root passes the mode bits, but a read-only file refuses the save for everybody.
            if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                throw EFCreateError(CreateError, EACCES);
            break;
        }
        if (errno != ENOENT)
            throw EFCreateError(CreateError, errno);
        fd = RetryInterrupted(
            [&] { return FileCalls().Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666); });
        if (fd >= 0) {
            file->FHandle = fd;
            file->FCreated = true;
            if (FStat(fd, status) != 0) {
                const int code = errno;
                if (!file->RemoveCreated())
                    throw EFileDamaged(CreateError, code);
                throw EFCreateError(CreateError, code);
            }
            file->FVolume = status.st_dev;
            file->FIndex = status.st_ino;
            file->FIdentified = true;
            break;
        }
        if (errno != EEXIST)
            throw EFCreateError(CreateError, errno);
    }
    if (file->FHandle < 0)
        throw EFCreateError(CreateError, EEXIST);
    // A lock held elsewhere means another program has the file; a file made here is then theirs to keep.
    if (!LockWholeFile(Fd(file->FHandle), F_WRLCK))
        throw EFCreateError(CreateError, errno);
    return file;
}

bool TSystemFile::MayOverwrite() {
    // A file taken away by name meanwhile, as a failed save of another copy does, is no longer the named file.
    struct stat now {};
    if (FStat(Fd(FHandle), now) != 0)
        return Fail();
    if (now.st_nlink == 0) {
        FError = ENOENT;
        return false;
    }
    FSize = static_cast<std::uint64_t>(now.st_size);
    if (FCreated)
        return true;
    std::uint32_t attributes = 0;
    try {
        attributes = WindowsAttributes(Fd(FHandle));
    } catch (const EFileError& error) {
        FError = error.Code();
        return false;
    }
    if (attributes & (faReadOnly | faHidden | faSysFile)) {
        FError = 0;
        return false;
    }
    return true;
}

bool TSystemFile::HasRoom(std::uint64_t newSize, std::uint64_t oldSize) {
    struct statfs fs {};
    if (RetryInterrupted([&] { return FileCalls().FStatFs(Fd(FHandle), &fs); }) != 0)
        return Fail();
    // A file system that reports no blocks (FUSE without a statfs handler) tells nothing about its room.
    if (fs.f_blocks == 0)
        return true;
    const std::uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    const bool copiesOnWrite = CopiesOnWrite(fs);
    const std::uint64_t written = copiesOnWrite ? newSize : newSize - std::min(newSize, oldSize);
    const std::uint64_t need = written + Headroom;
    // Root may use the blocks that the file system keeps back for it. Copy-on-write file systems keep none:
    // their free count takes in space set aside for metadata (tens of MB that no data can use on a full
    // btrfs), and only the available count tells the room for data.
    const std::uint64_t free = FileCalls().EffectiveUser() == 0 && !copiesOnWrite ? fs.f_bfree : fs.f_bavail;
    if (unit == 0 || free < (need + unit - 1) / unit) {
        FError = ENOSPC;
        return false;
    }
    return true;
}

bool TSystemFile::Reserve(std::uint64_t size) {
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        FError = EFBIG;
        return false;
    }
    if (RetryInterrupted([&] {
            return FileCalls().FAllocate(Fd(FHandle), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
        }) != 0 &&
        errno != EOPNOTSUPP)
        return Fail();
    return true;
}

std::int64_t TSystemFile::ReadAt(char* buffer, std::size_t count, std::uint64_t offset) {
    const ssize_t got =
        RetryInterrupted([&] { return FileCalls().PRead(Fd(FHandle), buffer, count, static_cast<off_t>(offset)); });
    if (got < 0)
        FError = errno;
    return got;
}

std::int64_t TSystemFile::WriteAt(const char* buffer, std::size_t count, std::uint64_t offset) {
    const ssize_t put =
        RetryInterrupted([&] { return FileCalls().PWrite(Fd(FHandle), buffer, count, static_cast<off_t>(offset)); });
    if (put < 0) {
        FError = errno;
        return -1;
    }
    if (put == 0) {
        FError = ENOSPC;
        return -1;
    }
    return put;
}

bool TSystemFile::Truncate(std::uint64_t size) {
    if (RetryInterrupted([&] { return FileCalls().FTruncate(Fd(FHandle), static_cast<off_t>(size)); }) != 0)
        return Fail();
    return true;
}

bool TSystemFile::Flush() {
    if (RetryInterrupted([&] { return FileCalls().FDataSync(Fd(FHandle)); }) != 0)
        return Fail();
    return true;
}

bool TSystemFile::RemoveCreated() {
    const char* path = FName.c_str();
    // A file whose identity could not even be asked for was made an instant ago: the name is the best guide.
    if (!FIdentified)
        return RetryInterrupted([&] { return FileCalls().Unlink(path); }) == 0 || errno == ENOENT;
    struct stat named {};
    if (RetryInterrupted([&] { return FileCalls().Stat(path, &named); }) != 0)
        return errno == ENOENT;
    if (named.st_dev != FVolume || named.st_ino != FIndex)
        return true;
    return RetryInterrupted([&] { return FileCalls().Unlink(path); }) == 0 || errno == ENOENT;
}
