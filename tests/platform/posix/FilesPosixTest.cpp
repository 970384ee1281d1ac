// What only the POSIX file services have: the proc file system, FIFOs and devices, inodes and mode bits, the
// extended attributes that carry Windows attributes, locks, the space check of statfs, signals and links.
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "platform/Signals.h"
#include "tests/support/FileFaults.h"
#include "tests/support/FileText.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/SecondProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/LockedElsewhere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const std::string OldBytes = "127.0.0.1 localhost\r\n::1 localhost\r\n";
const std::string NewBytes = "# longer than before\r\n127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";

bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

/// Sets a user.DOSATTRIB value; false where the file system keeps no user attributes.
bool SetDosAttrib(const std::string& path, const std::string& value, const char* name = "user.DOSATTRIB") {
    return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

String ReadText(const String& fileName) { return ReadFileText(fileName, std::size_t(1) << 30).Text; }

} // namespace

TEST(ReadFileTextTest, ReadsFilesWhoseSizeTheSystemGivesAsZero) {
    // The proc file system gives its files a size of 0 however many bytes they hold.
    const TFileText status = ReadFileText("/proc/self/status", 1 << 20);
    EXPECT_NE(status.Text.find("Name:"), String::npos);
    EXPECT_THROW(ReadFileText("/proc/self/status", 100), EReadError);
}

TEST(OpenTest, OpensNothingButARegularFile) {
    // The system notes every open of the FIFO as it happens, so that the note of one is there once the load or the
    // save has returned. A writer waits in open meanwhile, so that an open for reading that waits for a writer
    // ends, and fails the case, instead of holding the test up.
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Try;
    } cases[] = {
        {"load", [](const std::string& path) { EXPECT_THROW(ReadText(path), EFOpenError); }},
        {"save", [](const std::string& path) { EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string fifo = dir.File("fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        ASSERT_GE(inotify_add_watch(opens, fifo.c_str(), IN_OPEN), 0);
        pid_t writer = fork();
        if (writer == 0) {
            int fd = open(fifo.c_str(), O_WRONLY);
            _exit(fd >= 0 ? 0 : 1);
        }
        c.Try(fifo);
        alignas(inotify_event) char events[4096];
        const ssize_t noted = read(opens, events, sizeof events);
        EXPECT_TRUE(noted < 0 && errno == EAGAIN) << "the FIFO was opened";
        // Opening it here lets the writer go.
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        waitpid(writer, nullptr, 0);
        close(reader);
        close(opens);
    }
}

TEST(WriteWholeFileTest, OverwritesInPlaceKeepingIdentityAndMode) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, NewBytes + NewBytes);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::filesystem::create_hard_link(path, dir.File("link"));
    struct stat before {};
    stat(path.c_str(), &before);

    for (const std::string& bytes : {OldBytes, NewBytes + NewBytes + NewBytes, std::string()}) {
        WriteWholeFile(path, bytes);
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(ReadBytes(dir.File("link")), bytes);
    }
    struct stat after {};
    stat(path.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_size, 0);
}

namespace {

/// The process's peak resident size so far, in KB, as proc tells it.
long PeakKilobytes() {
    const std::string status = ReadBytes("/proc/self/status");
    const std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::strtol(status.c_str() + at + 6, nullptr, 10);
}

} // namespace

TEST(WriteWholeFileTest, ASmallSaveOverAHugeFileTakesMemoryForTheNewTextAlone) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory stands in the way of measuring the peak";
    TTempDir dir;
    const std::string path = dir.File("hosts");
    // 2 GB, all of it a hole but the first line.
    if (!MakeSparseFile(path, std::uint64_t(2) << 30))
        GTEST_SKIP() << "this file system keeps no sparse files";
    WriteBytesAt(path, 0, OldBytes);
    std::string bytes;
    while (bytes.size() < (25 << 10))
        bytes += NewBytes;
    pid_t child = fork();
    if (child == 0) {
        // The peak so far is set back to what the process holds now, so that only the save's own growth counts.
        const int clear = open("/proc/self/clear_refs", O_WRONLY);
        if (clear < 0 || write(clear, "5", 1) != 1)
            _exit(3);
        close(clear);
        const long before = PeakKilobytes();
        try {
            WriteWholeFile(path, bytes);
        } catch (...) {
            _exit(2);
        }
        _exit(before > 0 && PeakKilobytes() - before <= 8 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save's peak grew by more than 8 MB; 2: it failed; 3: no peak reset";
    EXPECT_EQ(ReadBytes(path), bytes);
}

// A hole that a save writes over takes blocks on the disk: what a save allocates tells what it wrote.
TEST(WriteWholeFileTest, WritesOnlyThePiecesOfTheFileThatChange) {
    constexpr std::uint64_t MiB = std::uint64_t(1) << 20;
    const struct {
        const char* Name;
        std::string Marker;
        /// At most this many bytes of the file are on the disk after the save.
        std::uint64_t Allocated;
    } cases[] = {
        {"the same bytes", "127.0.0.1 localhost\r\n", 64 << 10},
        {"one line changed", "10.0.0.1 localhost\r\n", MiB + (64 << 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        // 8 MB of holes, but for a line in the middle.
        if (!MakeSparseFile(path, 8 * MiB))
            GTEST_SKIP() << "this file system keeps no sparse files";
        const std::string line = "127.0.0.1 localhost\r\n";
        WriteBytesAt(path, 4 * MiB + 100, line);
        std::string bytes(8 * MiB, '\0');
        bytes.replace(4 * MiB + 100, c.Marker.size(), c.Marker);
        WriteWholeFile(path, bytes);
        EXPECT_EQ(ReadBytes(path), bytes);
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_LE(static_cast<std::uint64_t>(status.st_blocks) * 512, c.Allocated);
    }
}

TEST(WriteWholeFileTest, CreatesAMissingFileWithTheNormalMode) {
    TTempDir dir;
    mode_t mask = umask(022);
    WriteWholeFile(dir.File("copy"), NewBytes);
    umask(mask);
    EXPECT_EQ(ReadBytes(dir.File("copy")), NewBytes);
    struct stat status {};
    stat(dir.File("copy").c_str(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST(WriteWholeFileTest, RefusesHiddenSystemAndReadOnlyAttributes) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    if (!SetDosAttrib(path, "0x20"))
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    WriteWholeFile(path, NewBytes); // archive alone does not refuse
    EXPECT_EQ(ReadBytes(path), NewBytes);
    WriteBytes(path, OldBytes);

    struct TCase {
        const char* Name;
        std::string Value;
    } refusing[] = {
        {"user.DOSATTRIB", "0x1"},
        {"user.DOSATTRIB", "0x2"},
        {"user.DOSATTRIB", "0x4"},
        {"user.DOSATTRIB", "0x26"},
        {"user.DOSATTRIB", std::string("0x22\0\x01\x02\x03", 8)},
        // An SMB mount shows the attributes of the Windows share in four bytes, least significant first.
        {"user.cifs.dosattrib", std::string("\x22\x00\x00\x00", 4)},
        {"user.cifs.dosattrib", std::string("\x21\x00\x00\x00", 4)},
    };
    for (const auto& c : refusing) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Value.c_str());
        removexattr(path.c_str(), "user.DOSATTRIB");
        ASSERT_TRUE(SetDosAttrib(path, c.Value, c.Name));
        EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
        EXPECT_EQ(ReadBytes(path), OldBytes);
        removexattr(path.c_str(), c.Name);
    }
}

TEST(WriteWholeFileTest, ReadsTheAttributesOnlyWhenSureOfThem) {
    // The file is hidden; a value whose size changes between asking and reading is asked for again.
    struct TCase {
        const char* Name;
        std::vector<int> Errors; // of the reads of the value, in order; 0 lets one through
        bool Saves;
    } cases[] = {
        {"the value grew once", {ERANGE, 0}, false},
        {"the value grew three times", {ERANGE, ERANGE, ERANGE, 0}, false},
        {"the value never settles", {ERANGE, ERANGE, ERANGE, ERANGE, ERANGE, ERANGE, ERANGE, ERANGE}, false},
        {"the value is gone", {ENODATA}, true},
        {"the file system has no attributes", {ENOTSUP}, true},
        {"the value cannot be read", {EIO}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        if (!SetDosAttrib(path, "0x22"))
            GTEST_SKIP() << "this file system keeps no user extended attributes";
        TScopedOverride restore(FileCalls());
        auto errors = std::make_shared<std::vector<int>>(c.Errors);
        FileCalls().FGetXattr = [errors, real = FileCalls().FGetXattr](int fd, const char* name, void* value,
                                                                       size_t size) -> ssize_t {
            if (std::string(name) != "user.DOSATTRIB" || size == 0 || errors->empty())
                return real(fd, name, value, size);
            const int error = errors->front();
            errors->erase(errors->begin());
            if (error == 0)
                return real(fd, name, value, size);
            errno = error;
            return -1;
        };
        if (c.Saves) {
            EXPECT_NO_THROW(WriteWholeFile(path, NewBytes));
        } else {
            EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
            EXPECT_EQ(ReadBytes(path), OldBytes);
        }
    }
}

TEST(OpenTest, RefusesAFifoAndAFileInAFolderThatIsAFifo) {
    TTempDir dir;
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Try;
    } cases[] = {
        {"load", [](const std::string& path) { EXPECT_THROW(ReadText(path), EFOpenError) << path; }},
        {"save", [](const std::string& path) { EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError) << path; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& path : {dir.File("fifo"), dir.File("fifo/hosts")})
            c.Try(path);
    }
}

namespace {

ssize_t Fail(int error) {
    errno = error;
    return -1;
}

const std::string LongContent = std::string(100000, 'x') + "\r\n";

/// A statfs result for the space check: the type, the block counts in 4 KB blocks.
struct TSpace {
    long Type;
    std::uint64_t Blocks, Free, Available;
};

constexpr long Ext4 = 0xEF53, Btrfs = 0x9123683E, Zfs = 0x2FC12FC1, Bcachefs = 0xCA451A4E;
constexpr std::uint64_t Blocks(std::uint64_t bytes) { return bytes / 4096; }

} // namespace

TEST(FileSharingTest, AFileSystemWithoutLocksLetsLoadsAndSavesGoOnUnshared) {
    // Of either kind of lock, fcntl's or flock's: an error that says the file system locks nothing lets the load and
    // the save go on; one that says another program holds a lock refuses them.
    struct TCase {
        bool Bsd;
        int Error;
        bool Works;
    } cases[] = {{false, ENOLCK, true},    {false, EINVAL, true},  {false, EOPNOTSUPP, true}, {false, ENOSYS, true},
                 {false, EAGAIN, false},   {false, EACCES, false}, {true, ENOLCK, true},      {true, EINVAL, true},
                 {true, EOPNOTSUPP, true}, {true, ENOSYS, true},   {true, EWOULDBLOCK, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Bsd ? "flock: " : "fcntl: ") + std::strerror(c.Error));
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        TScopedOverride restore(FileCalls());
        if (c.Bsd)
            FileCalls().Flock = [&](int, int) { return static_cast<int>(Fail(c.Error)); };
        else
            FileCalls().SetLock = [&](int, struct flock*) { return static_cast<int>(Fail(c.Error)); };
        if (c.Works) {
            EXPECT_EQ(ReadText(path), OldBytes);
            EXPECT_NO_THROW(WriteWholeFile(path, NewBytes));
            EXPECT_EQ(ReadBytes(path), NewBytes);
        } else {
            EXPECT_THROW(ReadText(path), EFOpenError);
            EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
            EXPECT_EQ(ReadBytes(path), OldBytes);
        }
    }
}

TEST(FileSharingTest, EachKindOfLockThatASecondProcessHoldsDecidesLikeItsShareMode) {
    // A reader's lock keeps writers out and lets readers in; a writer's lock keeps everybody out; and a save, which
    // shares nothing, is kept out by any lock at all, whether of fcntl or of flock.
    struct TCase {
        TLockKind Kind;
        bool LoadWorks;
    } cases[] = {
        {TLockKind::OfdRead, true},       {TLockKind::OfdWrite, false},   {TLockKind::ProcessRead, true},
        {TLockKind::ProcessWrite, false}, {TLockKind::FlockShared, true}, {TLockKind::FlockExclusive, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LockKindName(c.Kind));
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        {
            TFileLockedElsewhere holder(path, c.Kind);
            if (c.LoadWorks) {
                EXPECT_EQ(ReadText(path), OldBytes);
            } else {
                EXPECT_THROW(ReadText(path), EFOpenError);
            }
            EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
            EXPECT_EQ(ReadBytes(path), OldBytes);
        }
        WriteWholeFile(path, NewBytes);
        EXPECT_EQ(ReadBytes(path), NewBytes);
        // The load and the save let go of both kinds of lock.
        EXPECT_NO_THROW(TFileLockedElsewhere(path, TLockKind::FlockExclusive));
        EXPECT_NO_THROW(TFileLockedElsewhere(path, TLockKind::OfdWrite));
    }
}

TEST(FileSharingTest, ASaveTakesNoBsdLockWhereTheFileSystemMakesItTheLockOfFcntl) {
    // NFS, SMB and 9p pass a BSD lock to the server as a lock over a range, which the save's own lock of fcntl
    // holds already: an exclusive second one would stand in its own way there.
    struct TCase {
        const char* Name;
        long Type;
        bool Takes;
    } cases[] = {{"ext4", 0xEF53, true},      {"NFS", 0x6969, false},    {"CIFS", 0xFF534D42, false},
                 {"SMB2", 0xFE534D42, false}, {"9p", 0x01021997, false}, {"FUSE", 0x65735546, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        TScopedOverride restore(FileCalls());
        FileCalls().FStatFs = [&](int, struct statfs* fs) {
            *fs = {};
            fs->f_type = c.Type;
            return 0;
        };
        int exclusive = 0;
        FileCalls().Flock = [&, real = FileCalls().Flock](int fd, int operation) {
            exclusive += (operation & LOCK_EX) != 0;
            return real(fd, operation);
        };
        WriteWholeFile(path, NewBytes);
        EXPECT_EQ(exclusive, c.Takes ? 1 : 0);
    }
}

TEST(FileSharingTest, AFileMadeHereThatAnotherCopyTookIsLeftToIt) {
    TTempDir dir;
    const std::string path = dir.File("copy");
    std::unique_ptr<TFileHeldElsewhere> other;
    TScopedOverride restore(FileCalls());
    // The other copy opens the file that this one has just made, and locks it first.
    FileCalls().SetLock = [&, real = FileCalls().SetLock](int fd, struct flock* lock) {
        if (!other)
            other = std::make_unique<TFileHeldElsewhere>(path, THolding::WritingSharingNothing);
        return real(fd, lock);
    };
    EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
    EXPECT_TRUE(Exists(path));
}

TEST(FileSharingTest, AFileRemovedByNameBeforeItIsLockedIsNotReportedSaved) {
    TTempDir dir;
    const std::string path = dir.File("copy");
    WriteBytes(path, "");
    TScopedOverride restore(FileCalls());
    // Another copy that made the file gives up on it and removes it while this one is opening it.
    FileCalls().SetLock = [&, real = FileCalls().SetLock](int fd, struct flock* lock) {
        unlink(path.c_str());
        return real(fd, lock);
    };
    EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
    EXPECT_FALSE(Exists(path));
}

TEST(FileSharingTest, AFailedSaveRemovesOnlyTheFileItMade) {
    TTempDir dir;
    const std::string path = dir.File("copy");
    TScopedOverride restore(FileCalls());
    // Meanwhile another program puts a file of its own under the name.
    FileCalls().PWrite = [&](int, const void*, size_t, off_t) -> ssize_t {
        unlink(path.c_str());
        WriteBytes(path, "theirs");
        return Fail(EIO);
    };
    EXPECT_THROW(WriteWholeFile(path, NewBytes), EWriteError);
    EXPECT_EQ(ReadBytes(path), "theirs");
}

TEST(FailedSaveTest, RefusesASaveThatTheFileSystemHasNoSpaceFor) {
    // Old and new text are 200 KB each; the space check counts 4 KB blocks.
    const std::size_t size = 200 << 10;
    const std::uint64_t mib = 1 << 20;
    struct TCase {
        const char* Name;
        TSpace Space;
        uid_t User;
        std::size_t OldSize;
        bool Saves;
    } cases[] = {
        {"ext4: no growth, a MiB free", {Ext4, 1000, Blocks(mib), Blocks(mib)}, 1000, size, true},
        {"ext4: no growth, less than a MiB free", {Ext4, 1000, Blocks(mib) - 1, Blocks(mib) - 1}, 1000, size, false},
        {"ext4: growth and a MiB free", {Ext4, 1000, Blocks(mib + size), Blocks(mib + size)}, 1000, 0, true},
        {"ext4: growth does not fit", {Ext4, 1000, Blocks(mib + size) - 1, Blocks(mib + size) - 1}, 1000, 0, false},
        {"btrfs: every byte written needs space",
         {Btrfs, 1000, Blocks(mib + size), Blocks(mib + size)},
         1000,
         size,
         true},
        {"btrfs: space for the growth only",
         {Btrfs, 1000, Blocks(mib + size) - 1, Blocks(mib + size) - 1},
         1000,
         size,
         false},
        {"ZFS is copy-on-write", {Zfs, 1000, Blocks(mib), Blocks(mib)}, 1000, size, false},
        {"bcachefs is copy-on-write", {Bcachefs, 1000, Blocks(mib), Blocks(mib)}, 1000, size, false},
        {"root may use the reserved blocks", {Ext4, 1000, Blocks(mib), 0}, 0, size, true},
        {"others may not", {Ext4, 1000, Blocks(mib), 0}, 1000, size, false},
        {"btrfs keeps nothing back for root", {Btrfs, 1000, Blocks(80 * mib), 0}, 0, size, false},
        {"no blocks reported: nothing to tell", {Ext4, 0, 0, 0}, 1000, size, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        const std::string old(c.OldSize, 'o');
        if (c.OldSize)
            WriteBytes(path, old);
        TScopedOverride restore(FileCalls());
        FileCalls().FStatFs = [&](int, struct statfs* fs) {
            *fs = {};
            fs->f_type = c.Space.Type;
            fs->f_bsize = fs->f_frsize = 4096;
            fs->f_blocks = c.Space.Blocks;
            fs->f_bfree = c.Space.Free;
            fs->f_bavail = c.Space.Available;
            return 0;
        };
        FileCalls().EffectiveUser = [&] { return c.User; };
        const std::string bytes(size, 'n');
        if (c.Saves) {
            EXPECT_NO_THROW(WriteWholeFile(path, bytes));
            EXPECT_EQ(ReadBytes(path), bytes);
        } else {
            try {
                WriteWholeFile(path, bytes);
                ADD_FAILURE() << "the save went ahead";
            } catch (const EFCreateError& error) {
                EXPECT_EQ(error.Code(), ENOSPC);
            }
            EXPECT_EQ(Exists(path), c.OldSize != 0);
            if (c.OldSize) {
                EXPECT_EQ(ReadBytes(path), old);
            }
        }
    }
}

TEST(FailedSaveTest, KeepsTheFileUnderARealFileSizeLimitWithTheProgramsSignals) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    pid_t child = fork();
    if (child == 0) {
        SetUpProcessSignals();
        struct rlimit limit {
            4096, 4096
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteWholeFile(path, LongContent);
            _exit(1);
        } catch (const EWriteError& error) {
            _exit(error.Code() == EFBIG ? 0 : 3);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save claimed success; 2 or 3: another failure than the limit";
    EXPECT_EQ(ReadBytes(path), OldBytes);
}

namespace {

/// The user who owns the drive's folders, as a Windows drive mounted for the desktop user has them.
constexpr uid_t DriveOwner = 4141;

/// A Windows drive whose folders the desktop user owns, with a hosts file, and beside it what root alone may
/// touch: a file and a folder that a link of the user's could send root's save into.
struct TUserDrive {
    TTempDir Dir;
    std::string Drive = Dir.File("c");
    std::string Etc = Drive + "/Windows/System32/drivers/etc";
    std::string Hosts = Etc + "/hosts";
    std::string Secret = Dir.File("shadow");
    std::string RootOnly = Dir.File("root-only");

    TUserDrive() {
        chmod(Dir.Path().c_str(), 0755);
        std::filesystem::create_directories(Etc);
        for (std::string folder = Etc; folder.size() >= Drive.size();
             folder = std::filesystem::path(folder).parent_path().string())
            Own(folder);
        WriteBytes(Hosts, OldBytes);
        Own(Hosts);
        WriteBytes(Secret, "root:x:0:0\n");
        chmod(Secret.c_str(), 0600);
        std::filesystem::create_directory(RootOnly);
        chmod(RootOnly.c_str(), 0700);
    }

    static void Own(const std::string& path) {
        if (lchown(path.c_str(), DriveOwner, DriveOwner) != 0)
            throw std::runtime_error("cannot give " + path + " to the drive's owner");
    }

    /// Replaces the name with a symbolic link to target, made by owner.
    static void Link(const std::string& name, const std::string& target, uid_t owner) {
        std::filesystem::rename(name, name + ".old");
        if (symlink(target.c_str(), name.c_str()) != 0 || lchown(name.c_str(), owner, owner) != 0)
            throw std::runtime_error("cannot link " + name);
    }

    /// Whether root's save left what root alone may touch as it was.
    void ExpectNothingWrittenOutside() const {
        EXPECT_EQ(ReadBytes(Secret), "root:x:0:0\n");
        EXPECT_TRUE(std::filesystem::is_empty(RootOnly));
    }

    /// Root's save of the hosts path, the drive followed as the user set it.
    void Save(const std::string& bytes) const {
        TSaveRules rules;
        rules.TrustedFolder = Drive;
        WriteWholeFile(Hosts, bytes, rules);
    }
};

} // namespace

TEST(FailedSaveTest, RootFollowsNoLinkThatRootDidNotMakeBelowTheDrive) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused a link; this test runs as another user";
    struct TCase {
        const char* Name;
        /// Makes the links in the drive.
        std::function<void(const TUserDrive&)> Plant;
        bool Saves;
    } cases[] = {
        {"no link", [](const TUserDrive&) {}, true},
        {"hosts, a link of the drive's owner to a root-only file",
         [](const TUserDrive& d) { d.Link(d.Hosts, d.Secret, DriveOwner); }, false},
        {"etc, a link of the drive's owner to a root-only folder",
         [](const TUserDrive& d) { d.Link(d.Etc, d.RootOnly, DriveOwner); }, false},
        {"drivers, a link of the drive's owner to a root-only folder",
         [](const TUserDrive& d) {
             std::filesystem::create_directories(d.RootOnly + "/etc");
             std::filesystem::remove(d.RootOnly + "/etc");
             d.Link(std::filesystem::path(d.Etc).parent_path().string(), d.RootOnly, DriveOwner);
         },
         false},
        {"hosts, a link of another user to a file in the drive",
         [](const TUserDrive& d) {
             WriteBytes(d.Etc + "/other", OldBytes);
             d.Link(d.Hosts, "other", 4242);
         },
         false},
        {"etc, a link of root within the drive",
         [](const TUserDrive& d) {
             std::filesystem::rename(d.Etc, d.Etc + ".moved");
             ASSERT_EQ(symlink("etc.moved", d.Etc.c_str()), 0);
         },
         true},
        {"hosts, a link of root to an absolute path in the drive",
         [](const TUserDrive& d) {
             std::filesystem::rename(d.Hosts, d.Hosts + ".moved");
             ASSERT_EQ(symlink((d.Hosts + ".moved").c_str(), d.Hosts.c_str()), 0);
         },
         true},
        {"the drive itself, a link of its owner, as the user set it",
         [](const TUserDrive& d) {
             std::filesystem::rename(d.Drive, d.Drive + "-mount");
             ASSERT_EQ(symlink((d.Drive + "-mount").c_str(), d.Drive.c_str()), 0);
             ASSERT_EQ(lchown(d.Drive.c_str(), DriveOwner, DriveOwner), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TUserDrive drive;
        c.Plant(drive);
        if (c.Saves) {
            EXPECT_NO_THROW(drive.Save(NewBytes));
            EXPECT_EQ(ReadBytes(drive.Hosts), NewBytes);
        } else {
            EXPECT_THROW(drive.Save(NewBytes), EFCreateError);
        }
        drive.ExpectNothingWrittenOutside();
    }
}

TEST(FailedSaveTest, RootRefusesALinkAtTheLastComponentOfAChosenNameEvenOfTheFoldersOwner) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused a link; this test runs as another user";
    struct TCase {
        const char* Name;
        uid_t LinkOwner;
        bool Saves;
    } cases[] = {{"a link of another user", 4242, false},
                 {"a link of the folder's owner", DriveOwner, false},
                 {"a link of root", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TUserDrive drive;
        const std::string link = drive.Etc + "/copy";
        ASSERT_EQ(symlink(drive.Secret.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.LinkOwner, c.LinkOwner), 0);
        if (c.Saves) {
            EXPECT_NO_THROW(WriteWholeFile(link, NewBytes));
            EXPECT_EQ(ReadBytes(drive.Secret), NewBytes);
        } else {
            EXPECT_THROW(WriteWholeFile(link, NewBytes), EFCreateError);
            drive.ExpectNothingWrittenOutside();
        }
    }
}

namespace {

/// A second process of the drive's owner that swaps a folder for a link of its own whenever it is asked to.
class TFolderSwapper {
public:
    TFolderSwapper(const std::string& folder, const std::string& target) {
        if (pipe(FAsk) != 0 || pipe(FDone) != 0)
            throw std::runtime_error("pipe failed");
        FPid = fork();
        if (FPid == 0) {
            close(FAsk[1]);
            close(FDone[0]);
            if (setgid(DriveOwner) != 0 || setuid(DriveOwner) != 0)
                _exit(2);
            char byte;
            while (read(FAsk[0], &byte, 1) == 1) {
                const bool swapped = rename(folder.c_str(), (folder + ".old").c_str()) == 0 &&
                                     symlink(target.c_str(), folder.c_str()) == 0;
                const char answer = swapped ? '1' : '0';
                if (write(FDone[1], &answer, 1) != 1)
                    _exit(3);
            }
            _exit(0);
        }
        close(FAsk[0]);
        close(FDone[1]);
    }
    ~TFolderSwapper() {
        close(FAsk[1]);
        close(FDone[0]);
        waitpid(FPid, nullptr, 0);
    }
    TFolderSwapper(const TFolderSwapper&) = delete;
    TFolderSwapper& operator=(const TFolderSwapper&) = delete;

    /// Swaps the folder and waits until it is done; false when the swap failed.
    bool Swap() {
        char answer = '0';
        return write(FAsk[1], "s", 1) == 1 && read(FDone[0], &answer, 1) == 1 && answer == '1';
    }

private:
    int FAsk[2], FDone[2];
    pid_t FPid = -1;
};

} // namespace

TEST(FailedSaveTest, RootsSaveGoesNowhereElseWhenTheDrivesOwnerSwapsAFolderAtAnyStep) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused a link; this test runs as another user";
    std::size_t calls = 0;
    {
        TUserDrive drive;
        TFileFaults counted(TFileFaults::TDecide{});
        drive.Save(NewBytes);
        calls = counted.Calls().size();
    }
    ASSERT_GT(calls, 3u);
    for (std::size_t k = 0; k < calls; ++k) {
        SCOPED_TRACE("swapped before call " + std::to_string(k));
        TUserDrive drive;
        TFolderSwapper swapper(drive.Etc, drive.RootOnly);
        bool swapped = false;
        bool saved = false;
        {
            TFileFaults faults([&](std::size_t index, const TFileCall&) -> std::optional<TSystemFault> {
                if (index == k)
                    swapped = swapper.Swap();
                return std::nullopt;
            });
            try {
                drive.Save(NewBytes);
                saved = true;
            } catch (const EFCreateError&) {
            }
        }
        ASSERT_TRUE(swapped);
        drive.ExpectNothingWrittenOutside();
        // A save that got past the swap wrote the file that it had found, which the swap moved aside.
        if (saved) {
            EXPECT_EQ(ReadBytes(drive.Etc + ".old/hosts"), NewBytes);
        }
    }
}

// A name chosen in a dialog is walked whole from the root folder, as the hosts path is: the desktop user who owns a
// folder of it may swap that folder for a link between the dialog and the save, and root would then write into a
// root-only folder, or over root's own file of that name in place.
TEST(FailedSaveTest, RootsSaveOfAChosenNameGoesNowhereElseWhenTheFoldersOwnerSwapsAFolderAtAnyStep) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused a link; this test runs as another user";
    const struct {
        const char* Name;
        /// What the root-only folder holds under the chosen name, if anything.
        std::optional<std::string> RootsFile;
    } cases[] = {{"a new file", std::nullopt}, {"root's file of that name", "root's own\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::size_t calls = 0;
        {
            TUserDrive drive;
            TFileFaults counted(TFileFaults::TDecide{});
            WriteWholeFile(drive.Etc + "/copy", NewBytes);
            calls = counted.Calls().size();
        }
        ASSERT_GT(calls, 3u);
        for (std::size_t k = 0; k < calls; ++k) {
            SCOPED_TRACE("swapped before call " + std::to_string(k));
            TUserDrive drive;
            if (c.RootsFile)
                WriteBytes(drive.RootOnly + "/copy", *c.RootsFile);
            TFolderSwapper swapper(drive.Etc, drive.RootOnly);
            bool swapped = false;
            bool saved = false;
            {
                TFileFaults faults([&](std::size_t index, const TFileCall&) -> std::optional<TSystemFault> {
                    if (index == k)
                        swapped = swapper.Swap();
                    return std::nullopt;
                });
                try {
                    WriteWholeFile(drive.Etc + "/copy", NewBytes);
                    saved = true;
                } catch (const EFCreateError&) {
                }
            }
            ASSERT_TRUE(swapped);
            EXPECT_EQ(ReadBytes(drive.Secret), "root:x:0:0\n");
            if (c.RootsFile) {
                EXPECT_EQ(ReadBytes(drive.RootOnly + "/copy"), *c.RootsFile);
            } else {
                EXPECT_TRUE(std::filesystem::is_empty(drive.RootOnly));
            }
            // A save that got past the swap wrote into the folder that it had found, which the swap moved aside.
            if (saved) {
                EXPECT_EQ(ReadBytes(drive.Etc + ".old/copy"), NewBytes);
            }
        }
    }
}

// Where fs.protected_hardlinks is 0, whoever may write a folder can give any file, or root's own symbolic link, a
// second name in it. Root makes the links here, as that user then could.
TEST(FailedSaveTest, RootRefusesAFileOrALinkOfMoreThanOneNameThatTheFoldersOwnerCouldHaveLinkedThere) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused a second name; this test runs as another user";
    struct TCase {
        const char* Name;
        /// Makes the names, and gives the name that the save is of.
        std::function<std::string(const TUserDrive&)> Plant;
        bool Saves;
    } cases[] = {
        {"hosts, a second name of root's secret",
         [](const TUserDrive& d) {
             std::filesystem::remove(d.Hosts);
             EXPECT_EQ(link(d.Secret.c_str(), d.Hosts.c_str()), 0);
             return d.Hosts;
         },
         false},
        {"hosts, a second name of root's link to the secret",
         [](const TUserDrive& d) {
             const std::string rootsLink = d.Dir.File("roots-link");
             EXPECT_EQ(symlink(d.Secret.c_str(), rootsLink.c_str()), 0);
             std::filesystem::remove(d.Hosts);
             EXPECT_EQ(linkat(AT_FDCWD, rootsLink.c_str(), AT_FDCWD, d.Hosts.c_str(), 0), 0);
             return d.Hosts;
         },
         false},
        {"etc, a second name of root's link to a root-only folder",
         [](const TUserDrive& d) {
             const std::string rootsLink = d.Dir.File("roots-link");
             EXPECT_EQ(symlink(d.RootOnly.c_str(), rootsLink.c_str()), 0);
             std::filesystem::rename(d.Etc, d.Etc + ".old");
             EXPECT_EQ(linkat(AT_FDCWD, rootsLink.c_str(), AT_FDCWD, d.Etc.c_str(), 0), 0);
             return d.Etc + "/hosts";
         },
         false},
        {"a copy, a second name of root's secret",
         [](const TUserDrive& d) {
             EXPECT_EQ(link(d.Secret.c_str(), (d.Etc + "/copy").c_str()), 0);
             return d.Etc + "/copy";
         },
         false},
        {"hosts, the drive owner's own file with a second name",
         [](const TUserDrive& d) {
             EXPECT_EQ(link(d.Hosts.c_str(), (d.Etc + "/hosts.bak").c_str()), 0);
             return d.Hosts;
         },
         true},
        {"root's file with a second name in root's own folder",
         [](const TUserDrive& d) {
             const std::string folder = d.Dir.File("roots");
             std::filesystem::create_directory(folder);
             chmod(folder.c_str(), 0755);
             WriteBytes(folder + "/first", OldBytes);
             EXPECT_EQ(link((folder + "/first").c_str(), (folder + "/second").c_str()), 0);
             return folder + "/second";
         },
         true},
        {"root's file with a second name in a folder that everybody may write",
         [](const TUserDrive& d) {
             const std::string folder = d.Dir.File("shared");
             std::filesystem::create_directory(folder);
             chmod(folder.c_str(), 01777);
             WriteBytes(d.Dir.File("roots-file"), OldBytes);
             EXPECT_EQ(link(d.Dir.File("roots-file").c_str(), (folder + "/second").c_str()), 0);
             return folder + "/second";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TUserDrive drive;
        const std::string name = c.Plant(drive);
        auto bytes = [&] { return Exists(name) ? std::optional(ReadBytes(name)) : std::nullopt; };
        const std::optional<std::string> before = bytes();
        if (c.Saves) {
            EXPECT_NO_THROW(WriteWholeFile(name, NewBytes));
            EXPECT_EQ(ReadBytes(name), NewBytes);
        } else {
            EXPECT_THROW(WriteWholeFile(name, NewBytes), EFCreateError);
            EXPECT_EQ(bytes(), before);
        }
        drive.ExpectNothingWrittenOutside();
    }
}
