// Saves on real file systems with real limits: small, full, copy-on-write, read-only, bind-mounted, and a FUSE one
// whose reads end early. The mounts live in a mount namespace of this process's own, so that they end with it
// whatever happens.
#include "platform/Exception.h"
#include "platform/Files.h"
#include "tests/support/FileText.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// Why the tests cannot run here, or none.
std::optional<std::string> Unavailable() {
    if (UnderAddressSanitizer)
        return "the sanitizer's allocator and shadow memory stand in the way of file system limits";
    if (geteuid() != 0)
        return "mounting needs root";
    static const std::optional<std::string> ownNamespace = []() -> std::optional<std::string> {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
        return std::nullopt;
    }();
    return ownNamespace;
}

/// Writes a file of filler bytes until the file system is full; false when it could not be made at all.
bool Fill(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const std::string block(64 << 10, 'f');
    for (std::size_t size = block.size(); size > 0; size /= 2)
        while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    fsync(fd);
    close(fd);
    return true;
}

std::uint64_t FreeBytes(const std::string& path) {
    struct statfs fs {};
    statfs(path.c_str(), &fs);
    return static_cast<std::uint64_t>(fs.f_bfree) * fs.f_frsize;
}

class RealFileSystemsTest : public testing::Test {
protected:
    void SetUp() override {
        if (auto reason = Unavailable())
            GTEST_SKIP() << *reason;
        std::filesystem::create_directory(Mounted());
    }
    void TearDown() override {
        if (!Unavailable())
            while (umount2(Mounted().c_str(), MNT_DETACH) == 0) {
            }
    }

    std::string Mounted() const { return Dir.File("mnt"); }
    std::string Hosts() const { return Mounted() + "/hosts"; }

    TTempDir Dir;
};

} // namespace

TEST_F(RealFileSystemsTest, ASmallTmpfsTakesTheSavesThatFitAndRefusesTheOthersUntouched) {
    struct TCase {
        const char* Name;
        const char* Size;
        std::size_t Old, New;
        bool Filled;
        bool Saves;
    } cases[] = {
        {"64 KB, the new text no longer than the old", "64k", 8 << 10, 8 << 10, false, false},
        {"4 MB with room for growth and more", "4m", 100 << 10, 300 << 10, false, true},
        {"4 MB filled up", "4m", 100 << 10, 300 << 10, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(mount("tmpfs", Mounted().c_str(), "tmpfs", 0, (std::string("size=") + c.Size).c_str()), 0)
            << std::strerror(errno);
        const std::string old(c.Old, 'o'), bytes(c.New, 'n');
        WriteBytes(Hosts(), old);
        if (c.Filled) {
            ASSERT_TRUE(Fill(Mounted() + "/filler"));
        }
        if (c.Saves) {
            EXPECT_NO_THROW(WriteWholeFile(Hosts(), bytes));
            EXPECT_EQ(ReadBytes(Hosts()), bytes);
        } else {
            try {
                WriteWholeFile(Hosts(), bytes);
                ADD_FAILURE() << "the save went ahead";
            } catch (const EFCreateError& error) {
                EXPECT_EQ(error.Code(), ENOSPC);
            }
            EXPECT_EQ(ReadBytes(Hosts()), old);
        }
        ASSERT_EQ(umount(Mounted().c_str()), 0);
    }
}

TEST_F(RealFileSystemsTest, ANearlyFullBtrfsKeepsTheOldBytesOfASaveOfTheSameSize) {
    if (std::system("command -v mkfs.btrfs > /dev/null") != 0)
        GTEST_SKIP() << "mkfs.btrfs is missing; it comes with the package btrfs-progs";
    const std::string image = Dir.File("btrfs.img");
    const std::string make = "truncate -s 128M " + image + " && mkfs.btrfs -q " + image + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    if (std::system(("mount -o loop " + image + " " + Mounted() + " 2> /dev/null").c_str()) != 0)
        GTEST_SKIP() << "no loop device to mount the image on";
    // Overwriting 200 KB in place needs 200 KB of fresh blocks on btrfs, however much the file had.
    const std::string old(200 << 10, 'o'), bytes(200 << 10, 'n');
    WriteBytes(Hosts(), old);
    sync();
    ASSERT_TRUE(Fill(Mounted() + "/filler"));
    sync();
    try {
        WriteWholeFile(Hosts(), bytes);
        ADD_FAILURE() << "the save went ahead with " << FreeBytes(Mounted()) << " bytes free";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Code(), ENOSPC);
    } catch (const EWriteError& error) {
        ADD_FAILURE() << "the save began and failed: " << std::strerror(error.Code());
    }
    EXPECT_EQ(ReadBytes(Hosts()), old);

    std::filesystem::remove(Mounted() + "/filler");
    sync();
    EXPECT_NO_THROW(WriteWholeFile(Hosts(), bytes));
    EXPECT_EQ(ReadBytes(Hosts()), bytes);
}

TEST_F(RealFileSystemsTest, AReadOnlyBindMountRefusesTheSaveAndStillLoads) {
    const std::string source = Dir.File("source");
    std::filesystem::create_directory(source);
    WriteBytes(source + "/hosts", "127.0.0.1 localhost\r\n");
    ASSERT_EQ(mount(source.c_str(), Mounted().c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(mount(nullptr, Mounted().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    try {
        WriteWholeFile(Hosts(), "changed");
        ADD_FAILURE() << "the save claimed success";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Code(), EROFS);
    }
    EXPECT_EQ(ReadFileText(Hosts(), 1 << 20).Text, "127.0.0.1 localhost\r\n");
    EXPECT_THROW(WriteWholeFile(Mounted() + "/copy", "new"), EFCreateError);
}

TEST_F(RealFileSystemsTest, AFileBindMountedOverAnotherIsSavedInPlace) {
    // Such a file cannot be replaced by renaming another over it; a save in place writes through the mount.
    const std::string source = Dir.File("source");
    WriteBytes(source, "127.0.0.1 localhost\r\n");
    WriteBytes(Hosts(), "hidden below the mount");
    ASSERT_EQ(mount(source.c_str(), Hosts().c_str(), nullptr, MS_BIND, nullptr), 0);
    WriteWholeFile(Hosts(), "10.0.0.1 router\r\n");
    EXPECT_EQ(ReadBytes(source), "10.0.0.1 router\r\n");
    EXPECT_EQ(ReadBytes(Hosts()), "10.0.0.1 router\r\n");
    ASSERT_EQ(umount(Hosts().c_str()), 0);
    EXPECT_EQ(ReadBytes(Hosts()), "hidden below the mount");
}

TEST_F(RealFileSystemsTest, AFileSystemWhoseReadsEndBeforeTheSizeRefusesTheSaveBeforeAnyWrite) {
#ifndef PLOMRIK_EARLY_END_FS
    GTEST_SKIP() << "built without libfuse3, which the package libfuse3-dev brings";
#else
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse to mount a FUSE file system with";
    // A file of 3 MB whose reads end after 1 MB, and whose flushes fail: a save that took it for a file of 1 MB
    // would, on the failed flush, put it back by cutting it to 1 MB.
    const std::string backing = Dir.File("backing");
    std::string old;
    for (int i = 0; old.size() < (std::size_t(3) << 20); ++i)
        old += "0.0.0.0 blocked-" + std::to_string(i) + ".example\n";
    WriteBytes(backing, old);
    const std::string end = std::to_string(1 << 20), mountPoint = Mounted();
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        execl(PLOMRIK_EARLY_END_FS, "EarlyEndFs", backing.c_str(), end.c_str(), mountPoint.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool mounted = WaitUntil(
        [&] {
            struct statfs fs {};
            return statfs(Mounted().c_str(), &fs) == 0 && static_cast<std::uint32_t>(fs.f_type) == 0x65735546u;
        },
        std::chrono::seconds(20));
    if (mounted) {
        // The file system says 3 MB, and the reads give 1 MB.
        EXPECT_EQ(std::filesystem::file_size(Hosts()), old.size());
        const std::string bytes(3 << 19, 'n');
        try {
            WriteWholeFile(Hosts(), bytes);
            ADD_FAILURE() << "the save went ahead";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Code(), 0);
        } catch (const EFileError& error) {
            ADD_FAILURE() << "the save began and failed: " << std::strerror(error.Code());
        }
        EXPECT_TRUE(ReadBytes(backing) == old) << "the file holds " << ReadBytes(backing).size() << " bytes";
        umount2(Mounted().c_str(), MNT_DETACH);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    ASSERT_TRUE(mounted) << "the FUSE file system was not mounted";
#endif
}

// A file system that the desktop user made (an image that udisks loop-mounts for the active user, a FUSE mount)
// records whatever owner its maker wrote, uid 0 included. A tmpfs mounted where the drive is stands for it: root
// makes the links here, as such an image could record them. Root follows no link on a file system other than the
// root folder's, whoever the link says made it; a mount crossed on the way is no link and is gone through.
TEST_F(RealFileSystemsTest, RootFollowsNoLinkOnAFileSystemOtherThanTheRootFoldersWhoeverItsOwnerSays) {
    const std::string etcTail = "/Windows/System32/drivers/etc";
    const std::string secret = Dir.File("shadow"), rootOnly = Dir.File("root-only");
    struct stat rootFolder {
    }, temporary{};
    ASSERT_EQ(stat("/", &rootFolder), 0);
    ASSERT_EQ(stat(Dir.Path().c_str(), &temporary), 0);
    // Root's own links count only on the file system of the root folder; the temporary folder may lie elsewhere.
    const bool tempOnRootsOwn = rootFolder.st_dev == temporary.st_dev;
    struct TCase {
        const char* Name;
        /// Makes the links, given the drive's etc folder.
        std::function<void(const std::string& etc)> Plant;
        /// The name saved, given the drive's etc folder.
        std::function<std::string(const std::string& etc)> Saved;
        bool Saves;
    } cases[] = {
        {"hosts on the mounted drive, no link", [](const std::string&) {},
         [](const std::string& etc) { return etc + "/hosts"; }, true},
        {"etc on the mounted drive, a link that says root made it, to a root-only folder",
         [&](const std::string& etc) {
             std::filesystem::rename(etc, etc + ".old");
             ASSERT_EQ(symlink(rootOnly.c_str(), etc.c_str()), 0);
         },
         [](const std::string& etc) { return etc + "/hosts"; }, false},
        {"hosts on the mounted drive, a link that says root made it, to root's secret",
         [&](const std::string& etc) {
             std::filesystem::remove(etc + "/hosts");
             ASSERT_EQ(symlink(secret.c_str(), (etc + "/hosts").c_str()), 0);
         },
         [](const std::string& etc) { return etc + "/hosts"; }, false},
        {"a copy on the mounted drive, a link that says root made it, to root's secret",
         [&](const std::string& etc) { ASSERT_EQ(symlink(secret.c_str(), (etc + "/copy").c_str()), 0); },
         [](const std::string& etc) { return etc + "/copy"; }, false},
        {"a copy through root's own link beside the mount, into the drive",
         [&](const std::string& etc) { ASSERT_EQ(symlink(etc.c_str(), Dir.File("alias").c_str()), 0); },
         [&](const std::string&) { return Dir.File("alias") + "/copy"; }, tempOnRootsOwn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(secret, "root:x:0:0\n");
        chmod(secret.c_str(), 0600);
        std::filesystem::remove_all(rootOnly);
        std::filesystem::remove(Dir.File("alias"));
        std::filesystem::create_directory(rootOnly);
        chmod(rootOnly.c_str(), 0700);
        ASSERT_EQ(mount("tmpfs", Mounted().c_str(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
        const std::string etc = Mounted() + etcTail;
        std::filesystem::create_directories(etc);
        WriteBytes(etc + "/hosts", "127.0.0.1 localhost\r\n");
        c.Plant(etc);
        const std::string name = c.Saved(etc);
        // As a save of the hosts path has it: the drive is the user's to set.
        TSaveRules rules;
        rules.TrustedFolder = Mounted();
        if (c.Saves) {
            EXPECT_NO_THROW(WriteWholeFile(name, "10.0.0.1 router\r\n", rules));
            EXPECT_EQ(ReadBytes(name), "10.0.0.1 router\r\n");
        } else {
            EXPECT_THROW(WriteWholeFile(name, "10.0.0.1 router\r\n", rules), EFCreateError);
            EXPECT_THROW(WriteWholeFile(name, "10.0.0.1 router\r\n"), EFCreateError);
        }
        EXPECT_EQ(ReadBytes(secret), "root:x:0:0\n");
        EXPECT_TRUE(std::filesystem::is_empty(rootOnly));
        ASSERT_EQ(umount(Mounted().c_str()), 0);
    }
}
