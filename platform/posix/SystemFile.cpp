#include "platform/SystemFile.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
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
    TFileHandle(TFileHandle&& other) noexcept : FFd(other.Release()) {}
    TFileHandle& operator=(TFileHandle&& other) noexcept {
        TFileHandle closed(std::exchange(FFd, other.Release()));
        return *this;
    }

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

int OpenAt(int folder, const std::string& path, int flags) {
    return RetryInterrupted([&] { return FileCalls().OpenAt(folder, path.c_str(), flags | O_CLOEXEC, 0); });
}

/// Opens the regular file that path leads to from folder; -1 with errno set otherwise, ENOENT when nothing has that
/// name. The name is first taken as a bare reference that opens nothing, so that a device is refused before an open
/// could set it going (a tape rewinds, a watchdog arms); the file is then reopened through that reference, which
/// reaches this very file whatever the name leads to by then. With noFollow a symbolic link is refused too.
int OpenRegularFile(int folder, const std::string& path, int flags, struct stat& status, bool noFollow = false) {
    TFileHandle reference(OpenAt(folder, path, O_PATH | (noFollow ? O_NOFOLLOW : 0)));
    if (reference.Fd() < 0 || FStat(reference.Fd(), status) != 0)
        return -1;
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : S_ISLNK(status.st_mode) ? ELOOP : EINVAL;
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(reference.Fd());
    return OpenAt(AT_FDCWD, self, flags | O_NOCTTY);
}

/// The file systems whose BSD locks are byte-range locks on the server, the very locks that the lock of fcntl takes
/// there: a second, exclusive one over the same file would stand in its own way.
bool EmulatesFlock(const struct statfs& fs) {
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x6969u:     // NFS
    case 0x517Bu:     // SMB
    case 0xFF534D42u: // CIFS
    case 0xFE534D42u: // SMB2
    case 0x01021997u: // 9p, as WSL mounts Windows drives
        return true;
    default:
        return false;
    }
}

/// How taking a lock ended.
enum class TLock { Taken, HeldElsewhere, Failed };

/// Whether a lock call's failure means another process holds a conflicting lock; any other failure is taken for a
/// file system that cannot lock (NFS without a lock manager, some FUSE mounts), where the operation goes on without
/// sharing, as refusing would make every load and save fail there.
bool HeldElsewhere(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

/// Takes a lock over the whole file, of both kinds that Linux programs use: an open-file-description lock, which
/// meets the locks of fcntl, and a BSD lock, which meets those of flock, kept apart from them by Linux.
TLock LockWholeFile(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (RetryInterrupted([&] { return FileCalls().SetLock(fd, &lock); }) != 0 && HeldElsewhere(errno))
        return TLock::HeldElsewhere;
    if (type == F_WRLCK) {
        struct statfs fs {};
        if (RetryInterrupted([&] { return FileCalls().FStatFs(fd, &fs); }) != 0)
            return TLock::Failed;
        if (EmulatesFlock(fs))
            return TLock::Taken;
    }
    const int operation = (type == F_WRLCK ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (RetryInterrupted([&] { return FileCalls().Flock(fd, operation); }) != 0 && HeldElsewhere(errno))
        return TLock::HeldElsewhere;
    return TLock::Taken;
}

/// The parts of a path between its separators, in order; empty parts and "." left out.
std::deque<std::string> Components(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = std::min(path.find('/'), path.size());
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        path.remove_prefix(std::min(slash + 1, path.size()));
    }
    return parts;
}

/// Where a walked name ends: the folder that holds its last component, and that component.
struct TWalked {
    TFileHandle Folder;
    std::string Leaf;
};

/// A file's place on its system: device and inode.
using TPlace = std::pair<dev_t, ino_t>;

TPlace PlaceOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

/// Whether name is spelt from folder on: the folder's own spelling, then a separator.
bool SpeltFrom(const std::string& name, const std::string& folder) {
    return !folder.empty() && name.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || (name.size() > folder.size() && name[folder.size()] == '/'));
}

/// Whether root may follow a symbolic link met on the way: root made it, on the file system of the root folder, and
/// it has that one name. A file system that the desktop user made (an image that udisks loop-mounts for the active
/// user, a FUSE mount) records whatever owner its maker wrote, uid 0 included, so a link's owner there says nothing
/// of who made it; and where fs.protected_hardlinks is 0 anybody who may write a folder can give root's own link a
/// second name in it.
bool MayFollow(const struct stat& link, dev_t rootDevice) {
    return link.st_uid == 0 && link.st_dev == rootDevice && link.st_nlink == 1;
}

/// Walks the name from the root folder (the working folder for a relative name), one component at a time through
/// references that open nothing, and follows only the symbolic links that root may trust (MayFollow) and those that
/// lead to the trusted folder, which the user set and which is taken however it is reached; a name spelt from the
/// trusted folder starts there. Any other link, at any component, refuses the save. A component that another
/// program swaps meanwhile cannot send the save elsewhere, as each step starts from the reference that the step
/// before it checked. Throws EFCreateError.
TWalked WalkAsRoot(const std::string& name, const std::string& trustedFolder) {
    auto fail = [](int code) -> TWalked { throw EFCreateError(CreateError, code); };
    auto openFolder = [&](const std::string& path) {
        TFileHandle folder(OpenAt(AT_FDCWD, path, O_PATH | O_DIRECTORY));
        if (folder.Fd() < 0)
            fail(errno);
        return folder;
    };
    struct stat rootFolder {};
    if (RetryInterrupted([&] { return FileCalls().FStatAt(AT_FDCWD, "/", &rootFolder, 0); }) != 0)
        return fail(errno);
    TWalked walked;
    std::string rest = name;
    std::optional<TPlace> trusted;
    if (!trustedFolder.empty()) {
        TFileHandle folder(OpenAt(AT_FDCWD, trustedFolder, O_PATH | O_DIRECTORY));
        struct stat status {};
        if (folder.Fd() >= 0 && FStat(folder.Fd(), status) == 0) {
            trusted = PlaceOf(status);
            if (SpeltFrom(name, trustedFolder)) {
                walked.Folder = std::move(folder);
                rest = name.substr(trustedFolder.size());
            }
        } else if (errno != ENOENT && errno != ENOTDIR) {
            return fail(errno);
        }
    }
    if (walked.Folder.Fd() < 0)
        walked.Folder = openFolder(!name.empty() && name[0] == '/' ? "/" : ".");
    std::deque<std::string> parts = Components(rest);
    if (parts.empty())
        return fail(EISDIR);
    // As many links as the system itself follows in one name.
    int links = 0;
    while (!parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        TFileHandle step(OpenAt(walked.Folder.Fd(), part, O_PATH | O_NOFOLLOW));
        if (step.Fd() < 0) {
            // A missing last component is the file that the save makes, never following a link to make it.
            if (last && errno == ENOENT) {
                walked.Leaf = part;
                return walked;
            }
            return fail(errno);
        }
        struct stat status {};
        if (FStat(step.Fd(), status) != 0)
            return fail(errno);
        if (S_ISLNK(status.st_mode)) {
            if (++links > 40)
                return fail(ELOOP);
            if (trusted && !last) {
                // A link to the trusted folder goes there, wherever the link itself lies and whoever made it.
                TFileHandle through(OpenAt(walked.Folder.Fd(), part, O_PATH | O_DIRECTORY));
                struct stat reached {};
                if (through.Fd() >= 0 && FStat(through.Fd(), reached) == 0 && PlaceOf(reached) == *trusted) {
                    walked.Folder = std::move(through);
                    continue;
                }
            }
            if (!MayFollow(status, rootFolder.st_dev))
                return fail(EACCES);
            std::string target(PATH_MAX, '\0');
            const ssize_t length =
                RetryInterrupted([&] { return FileCalls().ReadLink(step.Fd(), target.data(), target.size()); });
            if (length < 0)
                return fail(errno);
            if (static_cast<std::size_t>(length) >= target.size())
                return fail(ENAMETOOLONG);
            target.resize(static_cast<std::size_t>(length));
            std::deque<std::string> through = Components(target);
            if (through.empty() && target.find('/') == std::string::npos)
                return fail(ENOENT);
            parts.insert(parts.begin(), through.begin(), through.end());
            if (!target.empty() && target[0] == '/')
                walked.Folder = openFolder("/");
            if (parts.empty()) {
                // A link to a folder ("/" or "."): the save has no file to write.
                return fail(EISDIR);
            }
            continue;
        }
        if (last) {
            walked.Leaf = part;
            return walked;
        }
        if (!S_ISDIR(status.st_mode))
            return fail(ENOTDIR);
        walked.Folder = std::move(step);
    }
    return fail(ENOENT);
}

/// Whether root may write a regular file of more than one name in the folder: where fs.protected_hardlinks is 0,
/// anybody who may write a folder can give any file a name in it, root's own included. A second name is taken as
/// the folder's owner's doing, harmless where the file is that owner's too and nobody else may make names there.
bool MayWriteLinked(const struct stat& file, const struct stat& folder) {
    return file.st_nlink <= 1 || (file.st_uid == folder.st_uid && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0);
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

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

} // namespace

std::string SystemPath(const String& fileName) { return AnsiToUtf8(fileName); }

std::optional<TFileIdentity> IdentifyFile(const String& fileName) {
    if (fileName.find('\0') != String::npos)
        return std::nullopt;
    const std::string name = SystemPath(fileName);
    struct stat status {};
    if (RetryInterrupted([&] { return FileCalls().FStatAt(AT_FDCWD, name.c_str(), &status, 0); }) != 0)
        return std::nullopt;
    return TFileIdentity{status.st_dev, status.st_ino};
}

String WindowsPathToSystem(const String& path) {
    String result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

TSystemFile::~TSystemFile() {
    TFileHandle closed(Fd(FHandle));
    TFileHandle folder(Fd(FFolder));
}

bool TSystemFile::Fail() {
    FError = errno;
    return false;
}

std::optional<TSystemFile::TStamp> TSystemFile::Stamp() {
    struct stat status {};
    if (FStat(Fd(FHandle), status) != 0) {
        Fail();
        return std::nullopt;
    }
    auto nanoseconds = [](const struct timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    FVolume = status.st_dev;
    FIndex = status.st_ino;
    return TStamp{static_cast<std::uint64_t>(status.st_size), nanoseconds(status.st_ctim), nanoseconds(status.st_mtim),
                  FVolume, FIndex};
}

std::unique_ptr<TSystemFile> TSystemFile::OpenForLoad(const String& fileName) {
    std::unique_ptr<TSystemFile> file(new TSystemFile);
    file->FName = SystemPath(fileName);
    struct stat status {};
    file->FHandle = OpenRegularFile(AT_FDCWD, file->FName, O_RDONLY | O_NONBLOCK, status);
    if (file->FHandle < 0)
        throw EFOpenError(OpenError, errno);
    // Shared read locks: they fail while a writer holds the file and keep writers out meanwhile.
    if (LockWholeFile(Fd(file->FHandle), F_RDLCK) != TLock::Taken)
        throw EFOpenError(OpenError, errno);
    // The stamp comes after the lock, so that a writer that was still at work before it shows as a change.
    const auto stamp = file->Stamp();
    if (!stamp)
        throw EFOpenError(OpenError, file->FError);
    file->FOpened = *stamp;
    file->FSize = stamp->Size;
    file->FIdentified = true;
    return file;
}

std::unique_ptr<TSystemFile> TSystemFile::OpenForSave(const String& fileName, const TSaveRules& rules) {
    std::unique_ptr<TSystemFile> file(new TSystemFile);
    file->FName = SystemPath(fileName);
    int folder = AT_FDCWD;
    std::string leaf = file->FName;
    const bool asRoot = FileCalls().EffectiveUser() == 0;
    if (asRoot) {
        // Root writes where a link points only if root may trust the link: in a folder that others may write (a
        // Windows drive mounted for the desktop user, the user's desktop), such a link, put there even between the
        // dialog and the save, would send the text anywhere.
        TWalked walked = WalkAsRoot(file->FName, SystemPath(rules.TrustedFolder));
        folder = walked.Folder.Fd();
        file->FFolder = walked.Folder.Release();
        leaf = walked.Leaf;
    }
    struct stat status {};
    // Another program may make or remove the name between the tries; a few rounds settle it.
    for (int attempt = 0; attempt < 3 && file->FHandle < 0; ++attempt) {
        int fd = OpenRegularFile(folder, leaf, O_RDWR | O_NONBLOCK, status, asRoot);
        if (fd >= 0) {
            file->FHandle = fd;
            file->FVolume = status.st_dev;
            file->FIndex = status.st_ino;
            file->FIdentified = true;
            // Root passes the mode bits, but a read-only file refuses the save for everybody.
            if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                throw EFCreateError(CreateError, EACCES);
            if (asRoot) {
                struct stat holder {};
                if (FStat(folder, holder) != 0)
                    throw EFCreateError(CreateError, errno);
                if (!MayWriteLinked(status, holder))
                    throw EFCreateError(CreateError, EACCES);
            }
            break;
        }
        if (errno != ENOENT)
            throw EFCreateError(CreateError, errno);
        // O_EXCL follows no link at the last component: a link put there meanwhile makes the open fail.
        fd = RetryInterrupted([&] {
            return FileCalls().OpenAt(folder, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        });
        if (fd >= 0) {
            file->FHandle = fd;
            file->FCreated = true;
            file->FName = leaf;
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
    switch (LockWholeFile(Fd(file->FHandle), F_WRLCK)) {
    case TLock::Taken:
        return file;
    case TLock::HeldElsewhere:
        // Another program has the file; a file made here is then theirs to keep.
        throw EFCreateError(CreateError, errno);
    case TLock::Failed:
        break;
    }
    const int code = errno;
    if (file->FCreated && !file->RemoveCreated())
        throw EFileDamaged(CreateError, code);
    throw EFCreateError(CreateError, code);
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

bool TSystemFile::HasSpace(std::uint64_t newSize, std::uint64_t oldSize) {
    struct statfs fs {};
    if (RetryInterrupted([&] { return FileCalls().FStatFs(Fd(FHandle), &fs); }) != 0)
        return Fail();
    // A file system that reports no blocks (FUSE without a statfs handler) tells nothing about its free space.
    if (fs.f_blocks == 0)
        return true;
    const std::uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    const bool copiesOnWrite = CopiesOnWrite(fs);
    const std::uint64_t written = copiesOnWrite ? newSize : newSize - std::min(newSize, oldSize);
    const std::uint64_t need = written + Headroom;
    // Root may use the blocks that the file system keeps back for it. Copy-on-write file systems keep none:
    // their free count takes in space set aside for metadata (tens of MB that no data can use on a full
    // btrfs), and only the available count tells the space for data.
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

void TSystemFile::StartWriteBack(std::uint64_t offset, std::uint64_t count) {
    RetryInterrupted(
        [&] { return FileCalls().StartWriteBack(Fd(FHandle), static_cast<off_t>(offset), static_cast<off_t>(count)); });
}

bool TSystemFile::Flush() {
    if (RetryInterrupted([&] { return FileCalls().FDataSync(Fd(FHandle)); }) != 0)
        return Fail();
    return true;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> TSystemFile::DataAfter(std::uint64_t offset) {
    const std::pair<std::uint64_t, std::uint64_t> everything{offset, std::numeric_limits<std::uint64_t>::max()};
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return everything;
    const off_t data =
        RetryInterrupted([&] { return FileCalls().Seek(Fd(FHandle), static_cast<off_t>(offset), SEEK_DATA); });
    if (data < 0)
        return errno == ENXIO ? std::nullopt : std::optional(everything);
    const off_t hole = RetryInterrupted([&] { return FileCalls().Seek(Fd(FHandle), data, SEEK_HOLE); });
    if (hole < data)
        return std::pair<std::uint64_t, std::uint64_t>(static_cast<std::uint64_t>(data), everything.second);
    return std::pair<std::uint64_t, std::uint64_t>(static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole));
}

bool TSystemFile::Unchanged() {
    const std::uint64_t volume = FVolume, index = FIndex;
    const auto now = Stamp();
    if (!now || !(*now == FOpened))
        return false;
    // A file put in its place by rename is no longer the file that the name means.
    struct stat named {};
    if (RetryInterrupted([&] { return FileCalls().FStatAt(AT_FDCWD, FName.c_str(), &named, 0); }) != 0)
        return Fail();
    return named.st_dev == volume && named.st_ino == index;
}

bool TSystemFile::RemoveCreated() {
    const char* leaf = FName.c_str();
    const int folder = FFolder >= 0 ? Fd(FFolder) : AT_FDCWD;
    auto unlink = [&] {
        return RetryInterrupted([&] { return FileCalls().UnlinkAt(folder, leaf); }) == 0 || errno == ENOENT;
    };
    // A file whose identity could not even be asked for was made an instant ago: the name is the best guide.
    if (!FIdentified)
        return unlink();
    struct stat named {};
    if (RetryInterrupted([&] { return FileCalls().FStatAt(folder, leaf, &named, AT_SYMLINK_NOFOLLOW); }) != 0)
        return errno == ENOENT;
    if (named.st_dev != FVolume || named.st_ino != FIndex)
        return true;
    return unlink();
}
