#pragma once

#include <functional>

#include <windows.h>

/// The system calls that the file services make, one entry each, so that a test can make any of them fail.
struct TFileCalls {
    std::function<HANDLE(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE model)>
        CreateFileW;
    std::function<BOOL(HANDLE file)> CloseHandle;
    std::function<DWORD(HANDLE file)> GetFileType;
    std::function<BOOL(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)> GetFileInformationByHandle;
    std::function<BOOL(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size)>
        GetFileInformationByHandleEx;
    std::function<BOOL(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                       LPOVERLAPPED at)>
        DeviceIoControl;
    std::function<DWORD(HANDLE file, LPWSTR path, DWORD size, DWORD flags)> GetFinalPathNameByHandleW;
    std::function<BOOL(LPCWSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free)>
        GetDiskFreeSpaceExW;
    std::function<BOOL(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size)>
        SetFileInformationByHandle;
    std::function<BOOL(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED at)> ReadFile;
    std::function<BOOL(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED at)> WriteFile;
    std::function<BOOL(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method)> SetFilePointerEx;
    std::function<BOOL(HANDLE file)> SetEndOfFile;
    std::function<BOOL(HANDLE file)> FlushFileBuffers;
    std::function<DWORD(LPCWSTR name, DWORD size, LPWSTR path, LPWSTR* part)> GetFullPathNameW;
    std::function<DWORD(LPCWSTR shortPath, LPWSTR longPath, DWORD size)> GetLongPathNameW;
    /// Whether the process runs elevated, with the administrators' full token.
    std::function<bool()> IsElevated;
};

/// The calls as the system makes them.
TFileCalls SystemFileCalls();
/// The calls in use by the file services: the system's, unless a test replaced some.
TFileCalls& FileCalls();

/// Keeps the calls in use as they were when it was made and puts them back when it goes.
class TScopedFileCalls {
public:
    TScopedFileCalls() : FSaved(FileCalls()) {}
    ~TScopedFileCalls() { FileCalls() = FSaved; }
    TScopedFileCalls(const TScopedFileCalls&) = delete;
    TScopedFileCalls& operator=(const TScopedFileCalls&) = delete;

private:
    TFileCalls FSaved;
};
