#include "platform/SystemFile.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "platform/win32/WideText.h"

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

/// The folder of the file that the handle has open, as the system names it now, or none where it cannot tell: on a
/// volume without a drive letter, on a share whose parent folder the user may not list, on some RAM disks and
/// file systems of user mode.
std::optional<std::wstring> FinalFolder(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length =
        FileCalls().GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = FileCalls().GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                       VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= path.size())
        return std::nullopt;
    path.resize(length);
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

/// The folder part of the name as given, with its separator, or empty for a name in the current folder.
std::wstring GivenFolder(const String& fileName) {
    const std::wstring name = WideText(fileName);
    const std::size_t separator = name.find_last_of(L"\\/");
    if (separator != std::wstring::npos)
        return name.substr(0, separator + 1);
    // "C:hosts" is in the current folder of drive C.
    if (name.size() >= 2 && name[1] == L':')
        return name.substr(0, 2);
    return {};
}

/// The bytes free to this user on the volume of the open file: asked by its final folder, else by the folder of
/// the name as given; none when neither tells.
std::optional<std::uint64_t> AvailableSpace(HANDLE handle, const String& fileName) {
    ULARGE_INTEGER available{};
    if (const auto folder = FinalFolder(handle))
        if (FileCalls().GetDiskFreeSpaceExW(folder->c_str(), &available, nullptr, nullptr))
            return available.QuadPart;
    const std::wstring given = GivenFolder(fileName);
    if (FileCalls().GetDiskFreeSpaceExW(given.empty() ? nullptr : given.c_str(), &available, nullptr, nullptr))
        return available.QuadPart;
    return std::nullopt;
}

/// Whether the name leads to a device rather than to a file: a name in the device namespace ("\\.\", or "\\?\"
/// other than a drive's or a share's path), or a last component that is a DOS device name (CON, PRN, AUX, NUL,
/// COM0 to COM9, LPT0 to LPT9, CONIN$, CONOUT$), bare or with trailing blanks, dots or a colon, and before Windows 11
/// with any extension too. Opening one already acts on it: a serial port's control lines go up, a pipe's server
/// takes the connection.
bool IsDeviceName(const String& fileName) {
    std::wstring name = WideText(fileName);
    for (wchar_t& unit : name)
        if (unit == L'/')
            unit = L'\\';
    if (name.starts_with(L"\\\\.\\"))
        return true;
    if (name.starts_with(L"\\\\?\\")) {
        const std::wstring_view rest = std::wstring_view(name).substr(4);
        const bool drive = rest.size() >= 3 && rest[1] == L':' && rest[2] == L'\\';
        const bool share = rest.size() >= 4 && (rest.substr(0, 4) == L"UNC\\" || rest.substr(0, 4) == L"unc\\");
        if (!drive && !share)
            return true;
    }
    std::size_t start = name.find_last_of(L'\\');
    start = start == std::wstring::npos ? (name.size() >= 2 && name[1] == L':' ? 2 : 0) : start + 1;
    const std::size_t end = name.find_first_of(L".:", start);
    std::wstring base = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    for (wchar_t& unit : base)
        if (unit >= L'a' && unit <= L'z')
            unit = static_cast<wchar_t>(unit - L'a' + L'A');
    const bool device = base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
                        base == L"CONOUT$" ||
                        (base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) &&
                         base[3] >= L'0' && base[3] <= L'9');
    if (!device || end == std::wstring::npos || name[end] == L':')
        return device;
    // "Prior to Windows 11, a path that begins with a legacy device name is always interpreted as a legacy device"
    // (the .NET guide to file path formats): Windows 11 takes the name as a file's when an extension follows, not
    // when only dots and blanks do, which the system drops.
    const bool extension = name.find_first_not_of(L". ", end) != std::wstring::npos;
    return !extension || FileCalls().WindowsBuild() < 22000;
}

/// A full path as the system names it for a comparison: "\\?\" and "\\?\UNC\" dropped, short names made long.
std::wstring ComparablePath(std::wstring path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        path = L"\\" + path.substr(7);
    else if (path.starts_with(L"\\\\?\\"))
        path = path.substr(4);
    std::wstring longPath(path.size() + MAX_PATH, L'\0');
    const DWORD length =
        FileCalls().GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    if (length > 0 && length < longPath.size()) {
        longPath.resize(length);
        return longPath;
    }
    return path;
}

/// Whether the file that the handle has open lies elsewhere than the name says, through a symbolic link, a
/// junction or another reparse point on the way; false where the system cannot name it.
bool LeadsElsewhere(HANDLE handle, const String& fileName) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = FileCalls().GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= final.size()) {
        final.resize(length + 1);
        length = FileCalls().GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= final.size())
        return false;
    final.resize(length);
    const std::wstring name = WideText(fileName);
    std::wstring full(name.size() + MAX_PATH, L'\0');
    const DWORD fullLength =
        FileCalls().GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (fullLength == 0 || fullLength >= full.size())
        return false;
    full.resize(fullLength);
    const std::wstring opened = ComparablePath(final);
    const std::wstring asked = ComparablePath(full);
    return CompareStringOrdinal(opened.c_str(), static_cast<int>(opened.size()), asked.c_str(),
                                static_cast<int>(asked.size()), TRUE) != CSTR_EQUAL;
}

/// The identity of the file that the handle has open: "BY_HANDLE_FILE_INFORMATION structure",
/// https://learn.microsoft.com/en-us/windows/win32/api/fileapi/ns-fileapi-by_handle_file_information, the volume
/// serial number and file index that identify a file on one computer, the same index that MayOverwrite records.
std::optional<TFileIdentity> IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!FileCalls().GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return TFileIdentity{information.dwVolumeSerialNumber, Join(information.nFileIndexHigh, information.nFileIndexLow)};
}

/// Refuses, when the process is elevated, a save of the guarded file (the hosts file, known by its identity however
/// the saved name reaches it) where that file lies elsewhere than the guarded name says: a link or a junction planted
/// on its way by a user who may write a folder of the path would send an administrator's text into a file of that
/// user's choice. Any other file is saved wherever its name leads, over mapped and subst drives, DFS paths, junctions
/// and folder-mounted volumes alike. A file that the save made there goes again.
void RefuseRedirectedSave(TSystemFile& file, HANDLE handle, const TSaveRules& rules) {
    if (rules.Guarded.empty() || !FileCalls().IsElevated())
        return;
    const std::optional<TFileIdentity> guarded = IdentifyFile(rules.Guarded);
    const std::optional<TFileIdentity> opened = IdentityOf(handle);
    if (!guarded || !opened || *guarded != *opened || !LeadsElsewhere(handle, rules.Guarded))
        return;
    if (file.Created())
        file.RemoveCreated();
    throw EFCreateError(CreateError, ERROR_ACCESS_DENIED);
}

} // namespace

std::string SystemPath(const String& fileName) { return AnsiToUtf8(fileName); }

String WindowsPathToSystem(const String& path) { return path; }

std::optional<TFileIdentity> IdentifyFile(const String& fileName) {
    if (fileName.find('\0') != String::npos || IsDeviceName(fileName))
        return std::nullopt;
    // No access asked: the open reads nothing and meets no share mode, so a file that a save or another program
    // holds without sharing is identified all the same; folders need the backup flag to be opened at all.
    const HANDLE handle =
        FileCalls().CreateFileW(WideText(fileName).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<TFileIdentity> identity =
        FileCalls().GetFileType(handle) == FILE_TYPE_DISK ? IdentityOf(handle) : std::nullopt;
    const DWORD saved = GetLastError();
    FileCalls().CloseHandle(handle);
    SetLastError(saved);
    return identity;
}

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
    if (IsDeviceName(fileName))
        throw EFOpenError(OpenError, ERROR_INVALID_NAME);
    // Sharing reading only: the open fails while another program has the file open for writing, and nobody may
    // open it for writing until it is closed.
    const HANDLE handle = FileCalls().CreateFileW(WideText(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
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

std::unique_ptr<TSystemFile> TSystemFile::OpenForSave(const String& fileName, const TSaveRules& rules) {
    std::unique_ptr<TSystemFile> file(new TSystemFile);
    file->FHandle = Value(INVALID_HANDLE_VALUE);
    file->FName = fileName;
    if (IsDeviceName(fileName))
        throw EFCreateError(CreateError, ERROR_INVALID_NAME);
    const std::wstring name = WideText(fileName);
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
            file->FVolume = information.dwVolumeSerialNumber;
            file->FIndex = Join(information.nFileIndexHigh, information.nFileIndexLow);
            file->FIdentified = true;
            RefuseRedirectedSave(*file, handle, rules);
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
            RefuseRedirectedSave(*file, handle, rules);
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

bool TSystemFile::HasSpace(std::uint64_t newSize, std::uint64_t oldSize) {
    const std::optional<std::uint64_t> available = AvailableSpace(Handle(FHandle), FName);
    // Where the volume cannot tell its free space, the reservation and the write still find a full one.
    if (!available)
        return true;
    const std::uint64_t need = newSize - std::min(newSize, oldSize) + Headroom;
    if (*available < need) {
        FError = ERROR_DISK_FULL;
        return false;
    }
    return true;
}

bool TSystemFile::Reserve(std::uint64_t size) {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (FileCalls().SetAllocationInfo(Handle(FHandle), &allocation, sizeof allocation))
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

// The system's cache writes dirty pages out on its own; it has no call that only starts that for a range.
void TSystemFile::StartWriteBack(std::uint64_t, std::uint64_t) {}

bool TSystemFile::Flush() {
    if (!FileCalls().FlushFileBuffers(Handle(FHandle)))
        return Fail();
    return true;
}

bool TSystemFile::RemoveCreated() {
    // Through the handle that made it, so that only this very file goes, when the handle closes.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return FileCalls().SetDispositionInfo(Handle(FHandle), &disposition, sizeof disposition) ||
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
                  times.LastWriteTime.QuadPart, information.dwVolumeSerialNumber,
                  Join(information.nFileIndexHigh, information.nFileIndexLow)};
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
