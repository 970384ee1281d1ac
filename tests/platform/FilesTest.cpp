#include "platform/Files.h"
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const std::string OldBytes = "127.0.0.1 localhost\r\n::1 localhost\r\n";
const std::string NewBytes = "# longer than before\r\n127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";

bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

/// A second process that opens a file and holds a whole-file lock on it until it is destroyed.
class TLockHolder {
public:
    TLockHolder(const std::string& path, short type) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            throw std::runtime_error("pipe failed");
        FPid = fork();
        if (FPid == 0) {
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
        FRelease = release[1];
        char ok = '0';
        if (read(ready[0], &ok, 1) != 1 || ok != '1')
            throw std::runtime_error("the second process could not lock the file");
        close(ready[0]);
    }
    ~TLockHolder() {
        close(FRelease);
        int status;
        waitpid(FPid, &status, 0);
    }

private:
    pid_t FPid = -1;
    int FRelease = -1;
};

/// Sets a user.DOSATTRIB value; false where the file system keeps no user attributes.
bool SetDosAttrib(const std::string& path, const std::string& value) {
    return setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
}

} // namespace

TEST(SystemPathTest, ReadsBackslashAsSeparatorAndRewritesNothingElse) {
    struct TCase {
        String Windows;
        std::string System;
    } cases[] = {
        {"\\Windows\\System32\\drivers\\etc\\hosts", "/Windows/System32/drivers/etc/hosts"},
        {"/mnt/c\\Windows\\System32\\drivers\\etc\\hosts", "/mnt/c/Windows/System32/drivers/etc/hosts"},
        {"C:\\\\Windows\\hosts", "C://Windows/hosts"},
        {"relative dir/ a b .txt", "relative dir/ a b .txt"},
        {"\xEA\xEE\xEF\xE8\xFF", "\xD0\xBA\xD0\xBE\xD0\xBF\xD0\xB8\xD1\x8F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemPath(c.Windows), c.System) << c.Windows;
}

TEST(ReadWholeFileTest, ReadsEveryByteUnchanged) {
    TTempDir dir;
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    bytes += bytes;
    WriteBytes(dir.File("all"), bytes);
    EXPECT_EQ(ReadWholeFile(dir.File("all")), bytes);
    WriteBytes(dir.File("empty"), "");
    EXPECT_EQ(ReadWholeFile(dir.File("empty")), "");
}

TEST(ReadWholeFileTest, ReadsThroughBackslashesAndCyrillicNames) {
    TTempDir dir;
    WriteBytes(dir.File("\xD0\xBA\xD0\xBE\xD0\xBF\xD0\xB8\xD1\x8F"), "copy");
    String windowsPath = dir.Path() + "\\\xEA\xEE\xEF\xE8\xFF";
    EXPECT_EQ(ReadWholeFile(windowsPath), "copy");
}

TEST(ReadWholeFileTest, RefusesWhatIsNotAnExistingRegularFile) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const std::string paths[] = {
        dir.File("missing"),
        dir.File("no folder/hosts"),
        dir.File("folder"),
        dir.File("fifo"),
        "",
        "/dev/null",
        dir.File("folder") + std::string(1, '\0') + "x",
    };
    for (const auto& path : paths)
        EXPECT_THROW(ReadWholeFile(path), EFOpenError) << path;
}

TEST(ReadWholeFileTest, ReportsAFailingReadAsReadError) {
    TTempDir dir;
    WriteBytes(dir.File("hosts"), OldBytes);
    TScopedFileCalls restore;
    FileCalls().PRead = [](int, void*, size_t, off_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    EXPECT_THROW(ReadWholeFile(dir.File("hosts")), EReadError);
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

TEST(WriteWholeFileTest, RefusesReadOnlyFilesAlsoForRoot) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
    EXPECT_EQ(ReadBytes(path), OldBytes);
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

    const std::string refusing[] = {"0x1", "0x2", "0x4", "0x26", std::string("0x22\0\x01\x02\x03", 8)};
    for (const auto& value : refusing) {
        ASSERT_TRUE(SetDosAttrib(path, value));
        EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError) << value.c_str();
        EXPECT_EQ(ReadBytes(path), OldBytes) << value.c_str();
    }
}

TEST(WriteWholeFileTest, RefusesWhatIsNotARegularFileInAnExistingFolder) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    for (const auto& path : {dir.File("folder"), dir.File("no folder/hosts"), dir.File("fifo")})
        EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError) << path;
    EXPECT_FALSE(Exists(dir.File("no folder")));
}

TEST(FileAttributeTest, ParsesTheTextFormUpToTheFirstNul) {
    struct TCase {
        std::string Value;
        std::optional<std::uint32_t> Attributes;
    } cases[] = {
        {"0x2", 0x2u},
        {"0x26", 0x26u},
        {"0XaB", 0xABu},
        {std::string("0x22\0\x00\x04\x00\x04\x00", 10), 0x22u},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"22", std::nullopt},
        {"0x2g", std::nullopt},
        {"0x123456789", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDosAttrib(c.Value), c.Attributes) << testing::PrintToString(c.Value);
}

TEST(FileAttributeTest, ParsesTheFourByteLittleEndianForm) {
    struct TCase {
        std::string Value;
        std::optional<std::uint32_t> Attributes;
    } cases[] = {
        {std::string("\x06\x00\x00\x00", 4), 0x6u},
        {std::string("\x20\x01\x00\x80", 4), 0x80000120u},
        {std::string("\x06\x00\x00", 3), std::nullopt},
        {std::string("\x06\x00\x00\x00\x00", 5), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseNtfsAttrib(c.Value), c.Attributes) << testing::PrintToString(c.Value);
}

TEST(FileSharingTest, ALockInAnotherProcessDecidesWhatLoadsAndSavesMayDo) {
    struct TCase {
        const char* Name;
        short Lock;
        bool LoadWorks;
    } cases[] = {{"a reader lets loads go on", F_RDLCK, true}, {"a writer keeps loads out", F_WRLCK, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        TLockHolder holder(path, c.Lock);
        if (c.LoadWorks)
            EXPECT_EQ(ReadWholeFile(path), OldBytes);
        else
            EXPECT_THROW(ReadWholeFile(path), EFOpenError);
        // Nobody may save while anybody else holds the file.
        EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
        EXPECT_EQ(ReadBytes(path), OldBytes);
    }
}

TEST(FileSharingTest, LocksEndWithTheOperation) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteWholeFile(path, OldBytes);
    EXPECT_EQ(ReadWholeFile(path), OldBytes);
    // A second process can take the whole file for writing again.
    EXPECT_NO_THROW(TLockHolder(path, F_WRLCK));
}

namespace {

struct TInjectedFailure {
    const char* Name;
    std::string NewContent;
    std::function<void(TFileCalls& calls)> Inject;
};

ssize_t Fail(int error) {
    errno = error;
    return -1;
}

/// Lets the first limit bytes of the save through, then fails once with error; later writes pass.
std::function<void(TFileCalls&)> FailWritesAfter(std::size_t limit, int error) {
    return [=](TFileCalls& calls) {
        auto written = std::make_shared<std::size_t>(0);
        auto failed = std::make_shared<bool>(false);
        calls.PWrite = [=, real = calls.PWrite](int fd, const void* buffer, size_t count, off_t offset) -> ssize_t {
            if (*failed)
                return real(fd, buffer, count, offset);
            if (*written >= limit) {
                *failed = true;
                return Fail(error);
            }
            ssize_t put = real(fd, buffer, std::min(count, limit - *written), offset);
            if (put > 0)
                *written += static_cast<std::size_t>(put);
            return put;
        };
    };
}

/// Makes one call fail once with error; the calls after it pass.
template <class... TArgs>
std::function<void(TFileCalls&)> FailOnce(std::function<int(TArgs...)> TFileCalls::*call, int error) {
    return [=](TFileCalls& calls) {
        auto failed = std::make_shared<bool>(false);
        calls.*call = [=, real = calls.*call](TArgs... args) {
            if (*failed)
                return real(args...);
            *failed = true;
            return static_cast<int>(Fail(error));
        };
    };
}

std::function<void(TFileCalls&)> FailAllocate(int error) {
    return [=](TFileCalls& calls) {
        calls.FAllocate = [=](int, int, off_t, off_t) { return static_cast<int>(Fail(error)); };
    };
}

const std::string LongContent = std::string(100000, 'x') + "\r\n";

} // namespace

TEST(FailedSaveTest, LeavesTheOldBytesInPlace) {
    const TInjectedFailure cases[] = {
        {"no space to reserve", LongContent, FailAllocate(ENOSPC)},
        {"file too large to reserve", LongContent, FailAllocate(EFBIG)},
        {"reservation fails otherwise", LongContent, FailAllocate(EIO)},
        {"short write, then no space", LongContent, FailWritesAfter(5000, ENOSPC)},
        {"I/O error after some bytes", LongContent, FailWritesAfter(10, EIO)},
        {"I/O error on the first byte", LongContent, FailWritesAfter(0, EIO)},
        {"shorter text, I/O error midway", "x", FailWritesAfter(0, EIO)},
        {"flush to disk fails", LongContent, FailOnce(&TFileCalls::FDataSync, EIO)},
        {"cutting to the new length fails", "short", FailOnce(&TFileCalls::FTruncate, EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        {
            TScopedFileCalls restore;
            c.Inject(FileCalls());
            EXPECT_THROW(WriteWholeFile(path, c.NewContent), Exception);
        }
        EXPECT_EQ(ReadBytes(path), OldBytes);
        // The file is free again afterwards.
        EXPECT_NO_THROW(WriteWholeFile(path, c.NewContent));
        EXPECT_EQ(ReadBytes(path), c.NewContent);
    }
}

TEST(FailedSaveTest, ChangesNoByteWhenTheReservationFails) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    TScopedFileCalls restore;
    FailAllocate(ENOSPC)(FileCalls());
    int writes = 0;
    FileCalls().PWrite = [&](int, const void*, size_t, off_t) -> ssize_t {
        ++writes;
        return Fail(EIO);
    };
    EXPECT_THROW(WriteWholeFile(path, LongContent), EFCreateError);
    EXPECT_EQ(writes, 0);
}

TEST(FailedSaveTest, GoesOnWithoutReservationWhereTheFileSystemCannotReserve) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    TScopedFileCalls restore;
    FailAllocate(EOPNOTSUPP)(FileCalls());
    WriteWholeFile(path, LongContent);
    EXPECT_EQ(ReadBytes(path), LongContent);
}

TEST(FailedSaveTest, RemovesAFileThatItCreated) {
    TTempDir dir;
    TScopedFileCalls restore;
    FailWritesAfter(3, ENOSPC)(FileCalls());
    EXPECT_THROW(WriteWholeFile(dir.File("copy"), LongContent), EWriteError);
    EXPECT_FALSE(Exists(dir.File("copy")));
}

TEST(FailedSaveTest, KeepsTheFileUnderARealFileSizeLimit) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            4096, 4096
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteWholeFile(path, LongContent);
            _exit(1);
        } catch (const Exception&) {
            _exit(0);
        }
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save claimed success";
    EXPECT_EQ(ReadBytes(path), OldBytes);
}
