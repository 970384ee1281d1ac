#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/win32/FileCalls.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/FileHolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace {

const std::string OldBytes = "127.0.0.1 localhost\r\n::1 localhost\r\n";
const std::string NewBytes = "# longer than before\r\n127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";

std::wstring Wide(const std::string& name) { return std::wstring(name.begin(), name.end()); }

bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(WindowsPathTest, TheHostsPathIsUsedAsItIs) {
    for (const String path : {"C:\\Windows\\System32\\drivers\\etc\\hosts", "\\Windows\\System32\\drivers\\etc\\hosts",
                              "C:\\\\Windows\\hosts", "relative dir/ a b .txt"})
        EXPECT_EQ(WindowsPathToSystem(path), path);
}

TEST(FileSharingTest, ASecondProcessDecidesWhatLoadsAndSavesMayDo) {
    const struct {
        const char* Holder;
        DWORD Access;
        DWORD Share;
        bool LoadWorks;
    } cases[] = {
        {"reading, sharing reading", GENERIC_READ, FILE_SHARE_READ, true},
        {"reading, sharing reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"reading, sharing nothing", GENERIC_READ, 0, false},
        {"writing, sharing reading and writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"writing, sharing nothing", GENERIC_WRITE, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Holder);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        {
            TFileHolder holder(path, c.Access, c.Share);
            if (c.LoadWorks)
                EXPECT_EQ(ReadFileText(path, 1 << 20).Text, OldBytes);
            else
                EXPECT_THROW(ReadFileText(path, 1 << 20), EFOpenError);
            // A save shares nothing, so that anybody who has the file open at all keeps it from saving.
            EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
        }
        EXPECT_EQ(ReadBytes(path), OldBytes);
        WriteWholeFile(path, NewBytes);
        EXPECT_EQ(ReadBytes(path), NewBytes);
    }
}

TEST(FileSharingTest, ALoadKeepsWritersOutUntilItEnds) {
    TTempDir dir;
    const std::string path = dir.File("hosts");
    WriteBytes(path, OldBytes);
    ReadFileText(path, 1 << 20);
    // The load closed the file: a writer that shares nothing can have it now.
    TFileHolder holder(path, GENERIC_WRITE, 0);
}

TEST(FileAttributeTest, ReadOnlyHiddenAndSystemRefuseASaveAndLeaveTheBytes) {
    const struct {
        const char* Name;
        DWORD Attributes;
        bool Saved;
    } cases[] = {
        {"normal", FILE_ATTRIBUTE_NORMAL, true},
        {"archive", FILE_ATTRIBUTE_ARCHIVE, true},
        {"read-only", FILE_ATTRIBUTE_READONLY, false},
        {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
        {"system", FILE_ATTRIBUTE_SYSTEM, false},
        {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, OldBytes);
        ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), c.Attributes));
        if (c.Saved) {
            WriteWholeFile(path, NewBytes);
            EXPECT_EQ(ReadBytes(path), NewBytes);
        } else {
            EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
            EXPECT_EQ(ReadBytes(path), OldBytes);
            // The attributes stay as they were set (the system may add the archive bit of its own).
            const DWORD refusing = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
            EXPECT_EQ(GetFileAttributesW(Wide(path).c_str()) & refusing, c.Attributes);
        }
        SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(FileNameTest, ANameWithACharacterThatWindowsForbidsFailsAsTheSystemMakesItFail) {
    TTempDir dir;
    for (const char forbidden : {'<', '>', '|', '"', '?', '*'}) {
        const std::string path = dir.File(std::string("a") + forbidden + "b");
        SCOPED_TRACE(path);
        try {
            WriteWholeFile(path, NewBytes);
            ADD_FAILURE() << "saved";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Code(), ERROR_INVALID_NAME);
        }
        try {
            ReadFileText(path, 1 << 20);
            ADD_FAILURE() << "loaded";
        } catch (const EFOpenError& error) {
            EXPECT_EQ(error.Code(), ERROR_INVALID_NAME);
        }
    }
}

TEST(FileNameTest, RefusesWhatIsNotAnExistingFile) {
    TTempDir dir;
    CreateDirectoryW(Wide(dir.File("folder")).c_str(), nullptr);
    for (const std::string& path :
         {dir.File("missing"), dir.File("no folder\\hosts"), dir.File("folder"), std::string(), std::string("NUL")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(ReadFileText(path, 1 << 20), EFOpenError);
    }
    for (const std::string& path : {dir.File("no folder\\hosts"), dir.File("folder"), std::string("NUL")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(WriteWholeFile(path, NewBytes), EFCreateError);
    }
}

TEST(WriteWholeFileTest, MakesTheBytesTheWholeFileCreatingItWhenMissing) {
    const struct {
        const char* Name;
        std::optional<std::string> Old;
        std::string New;
    } cases[] = {
        {"missing", std::nullopt, NewBytes}, {"missing, empty text", std::nullopt, ""},
        {"growing", OldBytes, NewBytes},     {"shrinking", NewBytes, OldBytes},
        {"emptied", OldBytes, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        if (c.Old)
            WriteBytes(path, *c.Old);
        WriteWholeFile(path, c.New);
        EXPECT_EQ(ReadBytes(path), c.New);
        EXPECT_EQ(ReadFileText(path, 1 << 20).Text, c.New);
    }
}

// ---------------------------------------------------------------------------------------------
// Faults: the Windows calls of a save, each made to fail in turn.

/// Makes the call with the given index among those that reach the wrapped calls fail with ERROR_GEN_FAILURE; counts
/// the calls, and puts them back when it goes.
class TWindowsFaults {
public:
    explicit TWindowsFaults(std::size_t failing) : FFailing(failing) {
        TFileCalls& calls = FileCalls();
        Wrap(calls.CreateFileW, INVALID_HANDLE_VALUE);
        Wrap(calls.GetFileType, DWORD(FILE_TYPE_UNKNOWN));
        Wrap(calls.GetFileInformationByHandle, BOOL(FALSE));
        Wrap(calls.GetFinalPathNameByHandleW, DWORD(0));
        Wrap(calls.GetDiskFreeSpaceExW, BOOL(FALSE));
        Wrap(calls.SetFileInformationByHandle, BOOL(FALSE));
        Wrap(calls.ReadFile, BOOL(FALSE));
        Wrap(calls.WriteFile, BOOL(FALSE));
        Wrap(calls.SetFilePointerEx, BOOL(FALSE));
        Wrap(calls.SetEndOfFile, BOOL(FALSE));
        Wrap(calls.FlushFileBuffers, BOOL(FALSE));
    }
    std::size_t Count() const { return FCount; }

private:
    template <class R, class... A> void Wrap(std::function<R(A...)>& call, R failure) {
        call = [this, failure, real = call](A... args) -> R {
            if (FCount++ == FFailing) {
                SetLastError(ERROR_GEN_FAILURE);
                return failure;
            }
            return real(args...);
        };
    }

    TScopedFileCalls FRestore;
    std::size_t FFailing;
    std::size_t FCount = 0;
};

TEST(SaveFaultTest, AnyOneFailingCallLeavesTheNewBytesOrTheOldOnes) {
    const struct {
        const char* Name;
        std::optional<std::string> Old;
    } cases[] = {
        {"over a file", OldBytes},
        {"over a longer file", NewBytes + NewBytes},
        {"a new file", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The run without a fault tells how many calls a save makes.
        std::size_t calls = 0;
        {
            TTempDir dir;
            if (c.Old)
                WriteBytes(dir.File("hosts"), *c.Old);
            TWindowsFaults none(std::size_t(-1));
            WriteWholeFile(dir.File("hosts"), NewBytes);
            calls = none.Count();
        }
        ASSERT_GT(calls, 3u);
        for (std::size_t failing = 0; failing < calls; ++failing) {
            SCOPED_TRACE("call " + std::to_string(failing) + " fails");
            TTempDir dir;
            const std::string path = dir.File("hosts");
            if (c.Old)
                WriteBytes(path, *c.Old);
            bool saved = false;
            try {
                TWindowsFaults faults(failing);
                WriteWholeFile(path, NewBytes);
                saved = true;
            } catch (const EFileDamaged&) {
                ADD_FAILURE() << "the old bytes could not be put back";
            } catch (const EFileError&) {
            }
            if (saved)
                EXPECT_EQ(ReadBytes(path), NewBytes);
            else if (c.Old)
                EXPECT_EQ(ReadBytes(path), *c.Old);
            else
                EXPECT_FALSE(Exists(path)) << "a failed save left the file it made";
        }
    }
}

} // namespace
