// What only the POSIX file services have: the proc file system, FIFOs and devices, inodes and mode bits, the
// extended attributes that carry Windows attributes, locks, the room check of statfs, signals and links.
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "platform/Signals.h"
#include "tests/support/SecondProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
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
        TScopedFileCalls restore;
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

/// A statfs result for the room check: the type, the block counts in 4 KB blocks.
struct TRoom {
    long Type;
    std::uint64_t Blocks, Free, Available;
};

constexpr long Ext4 = 0xEF53, Btrfs = 0x9123683E, Zfs = 0x2FC12FC1, Bcachefs = 0xCA451A4E;
constexpr std::uint64_t Blocks(std::uint64_t bytes) { return bytes / 4096; }

} // namespace

TEST(FileSharingTest, AFileSystemWithoutLocksLetsLoadsAndSavesGoOnUnshared) {
    struct TCase {
        int Error;
        bool Works;
    } cases[] = {{ENOLCK, true}, {EINVAL, true}, {EOPNOTSUPP, true}, {ENOSYS, true}, {EAGAIN, false}, {EACCES, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.Error));
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        TScopedFileCalls restore;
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

TEST(FileSharingTest, AFileMadeHereThatAnotherCopyTookIsLeftToIt) {
    TTempDir dir;
    const std::string path = dir.File("copy");
    std::unique_ptr<TFileHeldElsewhere> other;
    TScopedFileCalls restore;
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
    TScopedFileCalls restore;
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
    TScopedFileCalls restore;
    // Meanwhile another program puts a file of its own under the name.
    FileCalls().PWrite = [&](int, const void*, size_t, off_t) -> ssize_t {
        unlink(path.c_str());
        WriteBytes(path, "theirs");
        return Fail(EIO);
    };
    EXPECT_THROW(WriteWholeFile(path, NewBytes), EWriteError);
    EXPECT_EQ(ReadBytes(path), "theirs");
}

TEST(FailedSaveTest, RefusesASaveThatTheFileSystemHasNoRoomFor) {
    // Old and new text are 200 KB each; the room check counts 4 KB blocks.
    const std::size_t size = 200 << 10;
    const std::uint64_t mib = 1 << 20;
    struct TCase {
        const char* Name;
        TRoom Room;
        uid_t User;
        std::size_t OldSize;
        bool Saves;
    } cases[] = {
        {"ext4: no growth, a MiB free", {Ext4, 1000, Blocks(mib), Blocks(mib)}, 1000, size, true},
        {"ext4: no growth, less than a MiB free", {Ext4, 1000, Blocks(mib) - 1, Blocks(mib) - 1}, 1000, size, false},
        {"ext4: growth and a MiB free", {Ext4, 1000, Blocks(mib + size), Blocks(mib + size)}, 1000, 0, true},
        {"ext4: growth does not fit", {Ext4, 1000, Blocks(mib + size) - 1, Blocks(mib + size) - 1}, 1000, 0, false},
        {"btrfs: every byte written needs room",
         {Btrfs, 1000, Blocks(mib + size), Blocks(mib + size)},
         1000,
         size,
         true},
        {"btrfs: room for the growth only",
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
        TScopedFileCalls restore;
        FileCalls().FStatFs = [&](int, struct statfs* fs) {
            *fs = {};
            fs->f_type = c.Room.Type;
            fs->f_bsize = fs->f_frsize = 4096;
            fs->f_blocks = c.Room.Blocks;
            fs->f_bfree = c.Room.Free;
            fs->f_bavail = c.Room.Available;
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

TEST(FailedSaveTest, RefusesRootALinkThatNeitherRootNorTheFoldersOwnerMade) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused a link; this test runs as another user";
    // A folder that anybody may write, owned by a user of its own, as permissive NTFS mounts are.
    struct TCase {
        const char* Name;
        uid_t LinkOwner;
        bool Saves;
    } cases[] = {{"a link of another user", 4242, false},
                 {"a link of the folder's owner", 4141, true},
                 {"a link of root", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string folder = dir.File("etc"), target = dir.File("target"), link = folder + "/hosts";
        std::filesystem::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        ASSERT_EQ(chown(folder.c_str(), 4141, 4141), 0);
        WriteBytes(target, OldBytes);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.LinkOwner, c.LinkOwner), 0);
        if (c.Saves) {
            EXPECT_NO_THROW(WriteWholeFile(link, NewBytes));
            EXPECT_EQ(ReadBytes(target), NewBytes);
        } else {
            EXPECT_THROW(WriteWholeFile(link, NewBytes), EFCreateError);
            EXPECT_EQ(ReadBytes(target), OldBytes);
        }
    }
}
