// What only the Windows file services have: the names that the system itself forbids, and the space check where the
// system cannot name the volume.
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "tests/support/FileFaults.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/Wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace {

const std::string NewBytes = "# longer than before\r\n127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";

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

// "Naming Files, Paths, and Namespaces", https://learn.microsoft.com/en-us/windows/win32/fileio/naming-a-file: the
// reserved device names, also with an extension, and the device namespace "\\.\". CreateFileW opens them, and
// opening already acts on the device; Wine's own devices make no noise, so the rows count the opens.
TEST(DeviceNameTest, ADeviceNameIsRefusedBeforeAnyOpenAndAFileOfALikeNameIsSaved) {
    TTempDir dir;
    const std::string devices[] = {
        "COM1",
        "NUL",
        "CON",
        "con.txt",
        "nul ",
        "Aux.tar.gz",
        "lpt9",
        "CONIN$",
        "C:\\Temp\\NUL",
        dir.File("prn"),
        "\\\\.\\pipe\\x",
        "//./pipe/x",
        "\\\\?\\GLOBALROOT\\Device\\Null",
        "C:nul",
    };
    for (const std::string& name : devices) {
        SCOPED_TRACE(name);
        TFileFaults calls(TFileFaults::TDecide{});
        try {
            WriteWholeFile(name, NewBytes);
            ADD_FAILURE() << "saved";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Code(), ERROR_INVALID_NAME);
        }
        try {
            ReadFileText(name, 1 << 20);
            ADD_FAILURE() << "loaded";
        } catch (const EFOpenError& error) {
            EXPECT_EQ(error.Code(), ERROR_INVALID_NAME);
        }
        EXPECT_TRUE(calls.Calls().empty()) << CallName(calls.Calls().front());
    }
    for (const char* file : {"console", "nul2", "COM10", "lpt", "null.txt", "auxiliary"}) {
        SCOPED_TRACE(file);
        WriteWholeFile(dir.File(file), NewBytes);
        EXPECT_EQ(ReadFileText(dir.File(file), 1 << 20).Text, NewBytes);
    }
}

// "File path formats on Windows systems", https://learn.microsoft.com/en-us/dotnet/standard/io/file-path-formats:
// "Prior to Windows 11, a path that begins with a legacy device name is always interpreted as a legacy device";
// Windows 11 (build 22000) takes CON.txt as a file's name, and CON itself still as the device. Wine takes the names
// as Windows 10 does, so the running build is injected, and the opens that a name gets as far as are counted, not
// made.
TEST(DeviceNameTest, ADeviceNameWithAnExtensionIsRefusedOnlyWhereWindowsTakesItAsTheDevice) {
    TTempDir dir;
    const struct {
        std::string Name;
        bool File;
    } names[] = {
        {"con.txt", true},  {"Aux.tar.gz", true}, {dir.File("nul.bak"), true},
        {"LPT1.log", true}, {"CON", false},       {"nul ", false},
        {"con.", false},    {"COM1:", false},     {dir.File("prn . "), false},
    };
    for (const DWORD build : {DWORD(19045), DWORD(22000), DWORD(26100)}) {
        for (const auto& c : names) {
            SCOPED_TRACE(c.Name + ", build " + std::to_string(build));
            TScopedOverride scoped(FileCalls());
            FileCalls().WindowsBuild = [build] { return build; };
            std::vector<std::wstring> opened;
            FileCalls().CreateFileW = [&opened](LPCWSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                                HANDLE) {
                opened.push_back(name);
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            };
            const bool file = c.File && build >= 22000;
            try {
                ReadFileText(c.Name, 1 << 20);
                ADD_FAILURE() << "loaded";
            } catch (const EFOpenError& error) {
                EXPECT_EQ(error.Code(), file ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME);
            }
            try {
                WriteWholeFile(c.Name, NewBytes);
                ADD_FAILURE() << "saved";
            } catch (const EFCreateError& error) {
                EXPECT_EQ(error.Code(), file ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME);
            }
            if (file) {
                ASSERT_FALSE(opened.empty());
                EXPECT_EQ(opened.front(), Wide(c.Name));
            } else
                EXPECT_TRUE(opened.empty());
        }
    }
}

// "GetFinalPathNameByHandleW function (fileapi.h)",
// https://learn.microsoft.com/en-us/windows/win32/api/fileapi/nf-fileapi-getfinalpathnamebyhandlew, and "Symbolic
// Links", https://learn.microsoft.com/en-us/windows/win32/fileio/symbolic-links: CreateFileW follows symbolic links and
// junctions wherever they lead; the handle's final path tells where it went. The final path of a file on a mapped or
// subst drive, a DFS path or a folder-mounted volume is not its name either, so only the guarded file (the hosts
// file, known by its volume serial number and file index, "BY_HANDLE_FILE_INFORMATION structure",
// https://learn.microsoft.com/en-us/windows/win32/api/fileapi/ns-fileapi-by_handle_file_information) is held to it.
// Wine's processes are elevated or not as the prefix's user is, so the elevation is injected.
TEST(ElevatedSaveTest, AnElevatedSaveRefusesTheGuardedFileWhereItLiesElsewhereThanItsNameAndSavesAnyOtherFile) {
    const struct {
        const char* Name;
        bool Elevated;
        bool Exists;
        bool Elsewhere;
        bool Guarded;
        bool Saves;
    } cases[] = {
        {"elevated, the hosts file where its name says", true, true, false, true, true},
        {"elevated, a new hosts file where its name says", true, false, false, true, true},
        {"elevated, the hosts file elsewhere", true, true, true, true, false},
        {"elevated, a new hosts file elsewhere", true, false, true, true, false},
        {"not elevated, the hosts file elsewhere", false, true, true, true, true},
        {"elevated, a copy elsewhere, as on a mapped or subst drive", true, true, true, false, true},
        {"elevated, a new copy elsewhere", true, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string hosts = dir.File("hosts");
        const std::string path = c.Guarded ? hosts : dir.File("copy");
        if (!c.Guarded)
            WriteBytes(hosts, "hosts\r\n");
        if (c.Exists)
            WriteBytes(path, "old\r\n");
        TScopedOverride scoped(FileCalls());
        FileCalls().IsElevated = [&c] { return c.Elevated; };
        if (c.Elsewhere)
            FileCalls().GetFinalPathNameByHandleW = [&dir](HANDLE, LPWSTR path, DWORD size, DWORD) -> DWORD {
                const std::string elsewhere = "\\\\?\\" + dir.File("elsewhere\\hosts");
                if (size <= elsewhere.size())
                    return static_cast<DWORD>(elsewhere.size() + 1);
                std::copy(elsewhere.begin(), elsewhere.end(), path);
                path[elsewhere.size()] = L'\0';
                return static_cast<DWORD>(elsewhere.size());
            };
        TSaveRules rules;
        rules.Guarded = hosts;
        if (c.Saves) {
            WriteWholeFile(path, NewBytes, rules);
            EXPECT_EQ(ReadBytes(path), NewBytes);
            continue;
        }
        try {
            WriteWholeFile(path, NewBytes, rules);
            ADD_FAILURE() << "saved";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Code(), ERROR_ACCESS_DENIED);
        }
        if (c.Exists)
            EXPECT_EQ(ReadBytes(path), "old\r\n");
        else
            EXPECT_EQ(GetFileAttributesW(Wide(path).c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST(ElevatedSaveTest, APlantedSymbolicLinkIsFollowedByTheLoadButNotByAnElevatedSaveOfTheGuardedFile) {
    TTempDir dir;
    const std::string target = dir.File("target");
    const std::string link = dir.File("hosts");
    WriteBytes(target, "old\r\n");
    // A target beside the link, named relative to it.
    if (!CreateSymbolicLinkW(Wide(link).c_str(), L"target", 0))
        GTEST_SKIP() << "this system makes no symbolic link here: " << GetLastError();
    TScopedOverride scoped(FileCalls());
    FileCalls().IsElevated = [] { return true; };
    try {
        EXPECT_EQ(ReadFileText(link, 1 << 20).Text, "old\r\n");
    } catch (const EFOpenError& error) {
        GTEST_SKIP() << "this system makes a symbolic link that it does not follow: " << error.Code();
    }
    TSaveRules rules;
    rules.Guarded = link;
    EXPECT_THROW(WriteWholeFile(link, NewBytes, rules), EFCreateError);
    EXPECT_EQ(ReadBytes(target), "old\r\n");
    // A copy saved through a link goes where the link leads, elevated or not.
    WriteWholeFile(link, NewBytes);
    EXPECT_EQ(ReadBytes(target), NewBytes);
    FileCalls().IsElevated = [] { return false; };
    WriteWholeFile(link, "again\r\n", rules);
    EXPECT_EQ(ReadBytes(target), "again\r\n");
}

/// The folder's name by a drive letter that is another name of it, as subst gives one ("DefineDosDeviceW function
/// (fileapi.h)", https://learn.microsoft.com/en-us/windows/win32/api/fileapi/nf-fileapi-definedosdevicew), or as
/// Wine's Z: is of every folder; empty where this system gives none that reaches it. undo takes the letter back.
std::string AnotherDriveFor(const std::string& folder, std::function<void()>& undo) {
    const std::wstring wide = Wide(folder);
    for (wchar_t letter = L'P'; letter <= L'Y'; ++letter) {
        const std::wstring drive = std::wstring(1, letter) + L":";
        if (GetDriveTypeW((drive + L"\\").c_str()) != DRIVE_NO_ROOT_DIR ||
            !DefineDosDeviceW(0, drive.c_str(), wide.c_str()))
            continue;
        undo = [drive, wide] {
            DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive.c_str(), wide.c_str());
        };
        if (GetFileAttributesW((drive + L"\\hosts").c_str()) != INVALID_FILE_ATTRIBUTES)
            return std::string(drive.begin(), drive.end());
        undo();
        undo = nullptr;
        break;
    }
    // Wine names every folder of the host by its Unix path on Z: too.
    using TUnixName = char* (*)(LPCWSTR);
    const auto unixName = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return {};
    char* path = unixName(wide.c_str());
    if (!path)
        return {};
    std::string name = "Z:" + std::string(path);
    HeapFree(GetProcessHeap(), 0, path);
    std::replace(name.begin(), name.end(), '/', '\\');
    return GetFileAttributesW(Wide(name + "\\hosts").c_str()) != INVALID_FILE_ATTRIBUTES ? name : std::string();
}

// A file reached by another drive letter has its final path on its real drive, so the final-path check once refused
// every elevated "Сохранить копию" there; the hosts file by its own path is still held to it.
TEST(ElevatedSaveTest, AnElevatedSaveOfACopyGoesThroughAnotherDriveLetterOfItsFolder) {
    TTempDir dir;
    WriteBytes(dir.File("hosts"), "hosts\r\n");
    std::function<void()> undo;
    const std::string drive = AnotherDriveFor(dir.Path(), undo);
    if (drive.empty())
        GTEST_SKIP() << "this system gives the folder no other drive letter that reaches it";
    TScopedOverride scoped(FileCalls());
    FileCalls().IsElevated = [] { return true; };
    TSaveRules rules;
    rules.Guarded = dir.File("hosts");
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "over a copy" : "a new copy");
        try {
            WriteWholeFile(drive + "\\copy", exists ? "again\r\n" : NewBytes, rules);
        } catch (const EFileError& error) {
            ADD_FAILURE() << "the copy was not saved: " << error.Code();
        }
        EXPECT_EQ(ReadBytes(dir.File("copy")), exists ? "again\r\n" : NewBytes);
    }
    EXPECT_NO_THROW(WriteWholeFile(dir.File("hosts"), NewBytes, rules));
    EXPECT_EQ(ReadBytes(dir.File("hosts")), NewBytes);
    if (undo)
        undo();
}

// "GetFinalPathNameByHandleW function (fileapi.h)",
// https://learn.microsoft.com/en-us/windows/win32/api/fileapi/nf-fileapi-getfinalpathnamebyhandlew: the call fails on a
// volume without a drive letter and where the user may not list a parent folder; it is also seen failing on RAM disks
// and file systems of user mode. Wine names every volume, so the failures are injected.
TEST(SpaceCheckTest, ASaveWhoseVolumeCannotBeNamedAsksByTheGivenNameAndWrites) {
    for (const DWORD error :
         {ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_FUNCTION, ERROR_UNRECOGNIZED_VOLUME}) {
        SCOPED_TRACE(error);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, "old\r\n");
        TScopedOverride scoped(FileCalls());
        std::vector<std::wstring> asked;
        FileCalls().GetFinalPathNameByHandleW = [error](HANDLE, LPWSTR, DWORD, DWORD) -> DWORD {
            SetLastError(error);
            return 0;
        };
        FileCalls().GetDiskFreeSpaceExW =
            [&asked, real = FileCalls().GetDiskFreeSpaceExW](LPCWSTR folder, PULARGE_INTEGER available,
                                                             PULARGE_INTEGER total, PULARGE_INTEGER free) {
                asked.emplace_back(folder ? folder : L"");
                return real(folder, available, total, free);
            };
        WriteWholeFile(path, NewBytes);
        EXPECT_EQ(ReadBytes(path), NewBytes);
        ASSERT_EQ(asked.size(), 1u);
        const std::string folder = dir.File("");
        EXPECT_EQ(asked[0], std::wstring(folder.begin(), folder.end()));
    }
}

TEST(SpaceCheckTest, AVolumeThatCannotTellItsSpaceIsLeftToTheWriteAndOneWithTooLittleRefuses) {
    const struct {
        const char* Name;
        bool Tells;
        std::uint64_t Available;
        bool Saves;
    } cases[] = {
        {"no call tells the free space", false, 0, true},
        {"less space than the growth", true, 10, false},
        {"space enough", true, std::uint64_t(1) << 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("hosts");
        WriteBytes(path, "old\r\n");
        TScopedOverride scoped(FileCalls());
        FileCalls().GetFinalPathNameByHandleW = [](HANDLE, LPWSTR, DWORD, DWORD) -> DWORD {
            SetLastError(ERROR_UNRECOGNIZED_VOLUME);
            return 0;
        };
        FileCalls().GetDiskFreeSpaceExW = [&c](LPCWSTR, PULARGE_INTEGER available, PULARGE_INTEGER,
                                               PULARGE_INTEGER) -> BOOL {
            if (!c.Tells) {
                SetLastError(ERROR_INVALID_FUNCTION);
                return FALSE;
            }
            available->QuadPart = c.Available;
            return TRUE;
        };
        if (c.Saves) {
            WriteWholeFile(path, NewBytes);
            EXPECT_EQ(ReadBytes(path), NewBytes);
        } else {
            try {
                WriteWholeFile(path, NewBytes);
                ADD_FAILURE() << "saved";
            } catch (const EFCreateError& error) {
                EXPECT_EQ(error.Code(), ERROR_DISK_FULL);
            }
            EXPECT_EQ(ReadBytes(path), "old\r\n");
        }
    }
}

} // namespace
