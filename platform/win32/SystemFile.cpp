#include "platform/SystemFile.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/win32/FileCalls.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <windows.h>
#include <winioctl.h>

// Files with the system's own share modes and attributes. Every name goes to the system as UTF-16 made with the
// program's code page table, so that a name means the same file on every Windows language.

namespace {

const char* const OpenError = "Cannot open file";
const char* const CreateError = "Cannot create file";

/// What a save leaves free beyond its own bytes, so that a save never fills a volume to the last cluster.
constexpr std::uint64_t Headroom = std::uint64_t(1) << 20;
/// The most that one ReadFile or WriteFile moves, as their counts are 32 bits wide.
constexpr std::size_t MaxTransfer = std::size_t(1) << 30;

std::wstring WideName(const String& fileName) {
    const std::u16string name = AnsiToUtf16(fileName);
    return std::wstring(name.begin(), name.end());
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t Value(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

std::uint64_t Join(DWORD high, DWORD low) { return (std::uint64_t(high) << 32) | low; }

/// Whether the handle is a file on a disk, not a device, a pipe or a console.
bool IsDiskFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information) {
    if (FileCalls().GetFileType(handle) != FILE_TYPE_DISK) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!FileCalls().GetFileInformationByHandle(handle, &information))
        return false;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

} // namespace

std::string SystemPath(const String& fileName) { return AnsiToUtf8(fileName); }

String WindowsPathToSystem(const String& path) { return path; }

TSystemFile::~TSystemFile() {
    if (FHandle != Value(INVALID_HANDLE_VALUE)) {
        const DWORD saved = GetLastError();
        FileCalls().CloseHandle(Handle(FHandle));
        SetLastError(saved);
    }
}

bool TSystemFile::Fail() {
    FError = static_cast<int>(GetLastError());
    return false;
}

std::unique_ptr<TSystemFile> TSystemFile::OpenForLoad(const String& fileName) {
    std::unique_ptr<TSystemFile> file(new TSystemFile);
    file->FHandle = Value(INVALID_HANDLE_VALUE);
    file->FName = fileName;
    // Sharing reading only: the open fails while another program has the file open for writing, and nobody may
    // open it for writing until it is closed.
    const HANDLE handle = FileCalls().CreateFileW(WideName(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFOpenError(OpenError, static_cast<int>(GetLastError()));
    file->FHandle = Value(handle);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!IsDiskFile(handle, information))
        throw EFOpenError(OpenError, static_cast<int>(GetLastError()));
    file->FSize = Join(information.nFileSizeHigh, information.nFileSizeLow);
    const auto stamp = file->Stamp();
    if (!stamp)
        throw EFOpenError(OpenError, file->FError);
    file->FOpened = *stamp;
    return file;
}

std::unique_ptr<TSystemFile> TSystemFile::OpenForSave(const String& fileName, std::size_t /*followed*/) {
    std::unique_ptr<TSystemFile> file(new TSystemFile);
    file->FHandle = Value(INVALID_HANDLE_VALUE);
    file->FName = fileName;
    const std::wstring name = WideName(fileName);
    // Another program may make or remove the name between the tries; a few rounds settle it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Sharing nothing: the open fails while anybody else has the file open, and keeps everybody out.
        HANDLE handle = FileCalls().CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file->FHandle = Value(handle);
            BY_HANDLE_FILE_INFORMATION information{};
            if (!IsDiskFile(handle, information))
                throw EFCreateError(CreateError, static_cast<int>(GetLastError()));
            return file;
        }
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            throw EFCreateError(CreateError, static_cast<int>(GetLastError()));
        // DELETE lets a failed save remove through this very handle the file it made, whatever the name leads to.
        handle = FileCalls().CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file->FHandle = Value(handle);
            file->FCreated = true;
            file->FIdentified = true;
            return file;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            throw EFCreateError(CreateError, static_cast<int>(GetLastError()));
    }
    throw EFCreateError(CreateError, ERROR_FILE_EXISTS);
}

bool TSystemFile::MayOverwrite() {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!FileCalls().GetFileInformationByHandle(Handle(FHandle), &information))
        return Fail();
    // A file removed by name meanwhile is no longer the named file.
    if (information.nNumberOfLinks == 0) {
        FError = ERROR_FILE_NOT_FOUND;
        return false;
    }
    FSize = Join(information.nFileSizeHigh, information.nFileSizeLow);
    FVolume = information.dwVolumeSerialNumber;
    FIndex = Join(information.nFileIndexHigh, information.nFileIndexLow);
    if (FCreated)
        return true;
    if (information.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
        FError = 0;
        return false;
    }
    return true;
}

bool TSystemFile::HasRoom(std::uint64_t newSize, std::uint64_t oldSize) {
    // The folder that the file is in, as the system names it now: the volume's room is asked for by folder.
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = FileCalls().GetFinalPathNameByHandleW(Handle(FHandle), path.data(), static_cast<DWORD>(path.size()),
                                                         VOLUME_NAME_DOS);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = FileCalls().GetFinalPathNameByHandleW(Handle(FHandle), path.data(), static_cast<DWORD>(path.size()),
                                                       VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= path.size())
        return Fail();
    path.resize(length);
    path.resize(path.find_last_of(L'\\') + 1);
    ULARGE_INTEGER available{};
    if (!FileCalls().GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr))
        return Fail();
    const std::uint64_t need = newSize - std::min(newSize, oldSize) + Headroom;
    if (available.QuadPart < need) {
        FError = ERROR_DISK_FULL;
        return false;
    }
    return true;
}

bool TSystemFile::Reserve(std::uint64_t size) {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (FileCalls().SetFileInformationByHandle(Handle(FHandle), FileAllocationInfo, &allocation, sizeof allocation))
        return true;
    // A file system that cannot reserve lets the save go on without; so does a system that has no such call (Wine).
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
        error == ERROR_CALL_NOT_IMPLEMENTED)
        return true;
    return Fail();
}

std::int64_t TSystemFile::ReadAt(char* buffer, std::size_t count, std::uint64_t offset) {
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    if (!FileCalls().ReadFile(Handle(FHandle), buffer, static_cast<DWORD>(std::min(count, MaxTransfer)), &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        Fail();
        return -1;
    }
    return got;
}

std::int64_t TSystemFile::WriteAt(const char* buffer, std::size_t count, std::uint64_t offset) {
    OVERLAPPED at = At(offset);
    DWORD put = 0;
    if (!FileCalls().WriteFile(Handle(FHandle), buffer, static_cast<DWORD>(std::min(count, MaxTransfer)), &put, &at)) {
        Fail();
        return -1;
    }
    if (put == 0) {
        FError = ERROR_DISK_FULL;
        return -1;
    }
    return put;
}

bool TSystemFile::Truncate(std::uint64_t size) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!FileCalls().SetFilePointerEx(Handle(FHandle), position, nullptr, FILE_BEGIN) ||
        !FileCalls().SetEndOfFile(Handle(FHandle)))
        return Fail();
    return true;
}

bool TSystemFile::Flush() {
    if (!FileCalls().FlushFileBuffers(Handle(FHandle)))
        return Fail();
    return true;
}

bool TSystemFile::RemoveCreated() {
    // Through the handle that made it, so that only this very file goes, when the handle closes.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return FileCalls().SetFileInformationByHandle(Handle(FHandle), FileDispositionInfo, &disposition,
                                                  sizeof disposition) ||
           GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::optional<TSystemFile::TStamp> TSystemFile::Stamp() {
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO times{};
    if (!FileCalls().GetFileInformationByHandle(Handle(FHandle), &information) ||
        !FileCalls().GetFileInformationByHandleEx(Handle(FHandle), FileBasicInfo, &times, sizeof times)) {
        Fail();
        return std::nullopt;
    }
    return TStamp{Join(information.nFileSizeHigh, information.nFileSizeLow), times.ChangeTime.QuadPart,
                  times.LastWriteTime.QuadPart};
}

bool TSystemFile::Unchanged() {
    // The load's share mode keeps writers out, and without FILE_SHARE_DELETE the file can be neither renamed nor
    // removed while it is open; the stamp still tells a file system that enforces no share modes.
    const auto now = Stamp();
    return now && *now == FOpened;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> TSystemFile::DataAfter(std::uint64_t offset) {
    const std::pair<std::uint64_t, std::uint64_t> everything{offset, ~std::uint64_t(0)};
    if (offset >= FSize)
        return std::nullopt;
    // Only sparse files have ranges that the system knows to be zero; any other file comes back as one range.
    FILE_ALLOCATED_RANGE_BUFFER query{};
    query.FileOffset.QuadPart = static_cast<LONGLONG>(offset);
    query.Length.QuadPart = static_cast<LONGLONG>(FSize - offset);
    FILE_ALLOCATED_RANGE_BUFFER range{};
    DWORD returned = 0;
    const BOOL ok = FileCalls().DeviceIoControl(Handle(FHandle), FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query,
                                                &range, sizeof range, &returned, nullptr);
    // A buffer of one range takes the first of many, and reports that more follow.
    if (!ok && GetLastError() != ERROR_MORE_DATA)
        return everything;
    if (returned < sizeof range)
        return ok ? std::nullopt : std::optional(everything);
    const auto start = static_cast<std::uint64_t>(range.FileOffset.QuadPart);
    const auto end = start + static_cast<std::uint64_t>(range.Length.QuadPart);
    return std::pair<std::uint64_t, std::uint64_t>(std::max(start, offset), end);
}
