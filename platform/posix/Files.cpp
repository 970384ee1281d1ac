#include "platform/Files.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

const char* const OpenError = "Cannot open file";
const char* const ReadError = "Cannot read file";
const char* const CreateError = "Cannot create file";
const char* const WriteError = "Cannot write file";

/// What a read takes from the system at a time, so that pages are touched only as bytes arrive for them.
constexpr std::size_t ReadChunk = std::size_t(16) << 20;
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
    /// Takes fd in place of the descriptor held so far, which is closed.
    void Reset(int fd) {
        TFileHandle old(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

template <class TError> std::string CheckedSystemPath(const String& fileName, const char* error) {
    // A NUL would cut the name short at the system boundary and name another file.
    if (fileName.find('\0') != String::npos)
        throw TError(error, EINVAL);
    return SystemPath(fileName);
}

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

ssize_t PRead(int fd, char* buffer, std::size_t count, off_t offset) {
    return RetryInterrupted([&] { return FileCalls().PRead(fd, buffer, count, offset); });
}

bool HasOtherThanNul(const char* bytes, std::size_t count) {
    return std::any_of(bytes, bytes + count, [](char byte) { return byte != '\0'; });
}

/// Whether a byte other than NUL follows offset; the bytes are looked at, never kept.
bool RestHasOtherThanNul(int fd, off_t offset) {
    std::string buffer(64 << 10, '\0');
    for (;;) {
        ssize_t got = PRead(fd, buffer.data(), buffer.size(), offset);
        if (got < 0)
            throw EReadError(ReadError, errno);
        if (got == 0)
            return false;
        if (HasOtherThanNul(buffer.data(), static_cast<std::size_t>(got)))
            return true;
        offset += got;
    }
}

/// Reads from the start to the end, keeping the bytes before the first NUL; expected is the size as last seen,
/// which the proc and sys file systems give as 0 for files that do have bytes.
TFileText ReadUpToNul(int fd, std::size_t expected, std::size_t limit) {
    TFileText result;
    String& text = result.Text;
    // One byte over the limit tells a text that is too large; one byte over the size sees the end in one read.
    const std::size_t cap = limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
    ReserveRoom(text, std::min(expected + 1, cap));
    std::size_t kept = 0;
    off_t offset = 0;
    for (;;) {
        // Pages are touched a chunk at a time, so that a file whose NUL comes early costs little memory.
        std::size_t want = kept + ReadChunk;
        if (kept < text.capacity())
            want = std::min(want, text.capacity());
        text.resize(std::min(want, cap));
        ssize_t got = PRead(fd, text.data() + kept, text.size() - kept, offset);
        if (got < 0)
            throw EReadError(ReadError, errno);
        if (got == 0)
            break;
        offset += got;
        const char* chunk = text.data() + kept;
        const auto count = static_cast<std::size_t>(got);
        if (const void* nul = std::memchr(chunk, '\0', count)) {
            const auto before = static_cast<std::size_t>(static_cast<const char*>(nul) - chunk);
            result.HasNul = true;
            result.Cut = HasOtherThanNul(chunk + before + 1, count - before - 1) || RestHasOtherThanNul(fd, offset);
            kept += before;
            break;
        }
        kept += count;
        if (kept > limit)
            throw EReadError("Text too large", EFBIG);
    }
    text.resize(kept);
    return result;
}

/// Every byte from the start to the end; expected is the size as last seen.
bool ReadAll(int fd, TByteBuffer& content, std::size_t expected) {
    // A byte more than expected, so that a file grown meanwhile shows at once.
    content = TByteBuffer(expected + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == content.Size())
            content.Grow(content.Size() * 2);
        ssize_t got = PRead(fd, content.Data() + size, content.Size() - size, static_cast<off_t>(size));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    content.Shrink(size);
    return true;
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

bool WriteAll(int fd, std::string_view bytes, bool& touched) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = RetryInterrupted(
            [&] { return FileCalls().PWrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done)); });
        if (put < 0)
            return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        touched = true;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

/// One save in place: every check before the first byte changes, then the new bytes, and on failure the old ones
/// back, or the file that it made removed.
class TInPlaceSave {
public:
    explicit TInPlaceSave(std::string path) : FPath(std::move(path)) {}

    void Run(std::string_view bytes) {
        OpenOrCreate();
        // A lock held elsewhere means another program has the file; a file made here is then theirs to keep.
        if (!LockWholeFile(FFile.Fd(), F_WRLCK))
            throw EFCreateError(CreateError, errno);
        // A file taken away by name meanwhile, as a failed save of another copy does, is no longer the named file.
        struct stat now {};
        if (FStat(FFile.Fd(), now) != 0)
            Refuse(errno);
        if (now.st_nlink == 0)
            Refuse(ENOENT);
        FStatus = now;
        TByteBuffer old;
        if (!FCreated) {
            CheckAttributes();
            if (!ReadAll(FFile.Fd(), old, static_cast<std::size_t>(FStatus.st_size)))
                Refuse(errno);
        }
        CheckRoom(bytes.size(), old.Size());
        if (bytes.size() > old.Size())
            Reserve(bytes.size());
        if (!Replace(bytes))
            Undo(old.View(), errno);
        // The bytes are on disk once fdatasync has succeeded, so what close reports no longer matters.
    }

private:
    void OpenOrCreate() {
        RefuseForeignLink();
        // Another program may make or remove the name between the tries; a few rounds settle it.
        for (int attempt = 0; attempt < 3; ++attempt) {
            int fd = OpenRegularFile(FPath, O_RDWR | O_NONBLOCK, FStatus);
            if (fd >= 0) {
                FFile.Reset(fd);
                // Root passes the mode bits, but a read-only file refuses the save for everybody.
                if ((FStatus.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                    throw EFCreateError(CreateError, EACCES);
                return;
            }
            if (errno != ENOENT)
                throw EFCreateError(CreateError, errno);
            fd = RetryInterrupted([&] {
                return FileCalls().Open(FPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            });
            if (fd >= 0) {
                FFile.Reset(fd);
                FCreated = true;
                if (FStat(fd, FStatus) != 0)
                    Refuse(errno);
                FIdentified = true;
                return;
            }
            if (errno != EEXIST)
                throw EFCreateError(CreateError, errno);
        }
        throw EFCreateError(CreateError, EEXIST);
    }

    /// Refuses, for root, a symbolic link at the name that neither root nor the folder's owner made: in a folder
    /// that others may write, such a link would send the text into a file of the link maker's choice.
    void RefuseForeignLink() {
        if (FileCalls().EffectiveUser() != 0)
            return;
        struct stat link {};
        if (RetryInterrupted([&] { return FileCalls().LStat(FPath.c_str(), &link); }) != 0) {
            if (errno == ENOENT)
                return;
            throw EFCreateError(CreateError, errno);
        }
        if (!S_ISLNK(link.st_mode))
            return;
        std::string folder = std::filesystem::path(FPath).parent_path().string();
        struct stat owner {};
        if (RetryInterrupted([&] { return FileCalls().Stat(folder.empty() ? "." : folder.c_str(), &owner); }) != 0)
            throw EFCreateError(CreateError, errno);
        if (link.st_uid != 0 && link.st_uid != owner.st_uid)
            throw EFCreateError(CreateError, EACCES);
    }

    void CheckAttributes() {
        std::uint32_t attributes = 0;
        try {
            attributes = WindowsAttributes(FFile.Fd());
        } catch (const EFileError& error) {
            Refuse(error.Code());
        }
        if (attributes & (faReadOnly | faHidden | faSysFile))
            Refuse(0);
    }

    /// Refuses a save that the file system has no room for, before the first byte changes: a save that runs out
    /// of space midway could not be sure of room for putting the old bytes back either.
    void CheckRoom(std::size_t newSize, std::size_t oldSize) {
        struct statfs fs {};
        if (RetryInterrupted([&] { return FileCalls().FStatFs(FFile.Fd(), &fs); }) != 0)
            Refuse(errno);
        // A file system that reports no blocks (FUSE without a statfs handler) tells nothing about its room.
        if (fs.f_blocks == 0)
            return;
        const std::uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
        const bool copiesOnWrite = CopiesOnWrite(fs);
        const std::uint64_t written = copiesOnWrite ? newSize : newSize - std::min(newSize, oldSize);
        const std::uint64_t need = written + Headroom;
        // Root may use the blocks that the file system keeps back for it. Copy-on-write file systems keep none:
        // their free count takes in space set aside for metadata (tens of MB that no data can use on a full
        // btrfs), and only the available count tells the room for data.
        const std::uint64_t free = FileCalls().EffectiveUser() == 0 && !copiesOnWrite ? fs.f_bfree : fs.f_bavail;
        if (unit == 0 || free < (need + unit - 1) / unit)
            Refuse(ENOSPC);
    }

    void Reserve(std::size_t size) {
        if (size > static_cast<std::size_t>(std::numeric_limits<off_t>::max()))
            Refuse(EFBIG);
        // Keeping the size lets a failed reservation leave the file exactly as it was.
        if (RetryInterrupted([&] {
                return FileCalls().FAllocate(FFile.Fd(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
            }) != 0 &&
            errno != EOPNOTSUPP)
            Refuse(errno);
    }

    /// Writes bytes over the file from the start and cuts it to their length, on disk when it returns true.
    bool Replace(std::string_view bytes) {
        if (!WriteAll(FFile.Fd(), bytes, FTouched))
            return false;
        if (RetryInterrupted([&] { return FileCalls().FTruncate(FFile.Fd(), static_cast<off_t>(bytes.size())); }) != 0)
            return false;
        FTouched = true;
        return RetryInterrupted([&] { return FileCalls().FDataSync(FFile.Fd()); }) == 0;
    }

    [[noreturn]] void Undo(std::string_view old, int code) {
        if (FCreated) {
            if (!RemoveCreated())
                throw EFileDamaged(WriteError, code);
        } else if (FTouched && !Replace(old)) {
            throw EFileDamaged(WriteError, code);
        }
        throw EWriteError(WriteError, code);
    }

    [[noreturn]] void Refuse(int code) {
        if (FCreated && !RemoveCreated())
            throw EFileDamaged(CreateError, code);
        throw EFCreateError(CreateError, code);
    }

    /// Removes the file made here, unless the name leads elsewhere by now; false when it could not be removed.
    bool RemoveCreated() {
        // A file whose identity could not even be asked for was made an instant ago: the name is the best guide.
        if (!FIdentified)
            return RetryInterrupted([&] { return FileCalls().Unlink(FPath.c_str()); }) == 0 || errno == ENOENT;
        struct stat named {};
        if (RetryInterrupted([&] { return FileCalls().Stat(FPath.c_str(), &named); }) != 0)
            return errno == ENOENT;
        if (named.st_dev != FStatus.st_dev || named.st_ino != FStatus.st_ino)
            return true;
        return RetryInterrupted([&] { return FileCalls().Unlink(FPath.c_str()); }) == 0 || errno == ENOENT;
    }

    std::string FPath;
    TFileHandle FFile;
    struct stat FStatus {};
    bool FCreated = false;
    bool FIdentified = false;
    bool FTouched = false;
};

} // namespace

std::string SystemPath(const String& fileName) { return AnsiToUtf8(fileName); }

String WindowsPathToSystem(const String& path) {
    String result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

TFileText ReadFileText(const String& fileName, std::size_t limit) {
    const std::string path = CheckedSystemPath<EFOpenError>(fileName, OpenError);
    struct stat status {};
    TFileHandle file(OpenRegularFile(path, O_RDONLY | O_NONBLOCK, status));
    if (file.Fd() < 0)
        throw EFOpenError(OpenError, errno);
    // A shared read lock: it fails while a writer holds the file and keeps writers out meanwhile.
    if (!LockWholeFile(file.Fd(), F_RDLCK))
        throw EFOpenError(OpenError, errno);
    return ReadUpToNul(file.Fd(), static_cast<std::size_t>(status.st_size), limit);
}

void WriteWholeFile(const String& fileName, std::string_view bytes) {
    TInPlaceSave(CheckedSystemPath<EFCreateError>(fileName, CreateError)).Run(bytes);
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
