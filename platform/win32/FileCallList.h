#pragma once

// The file calls of Windows, one row each; platform/FileCalls.h tells what the columns mean. Here a failure leaves
// its error in GetLastError. A question is a call that the tests do not fail: the names that it works on were
// checked before, or its answer is the process's own.

#include <windows.h>

/// Whether the process runs elevated, with the administrators' full token; false when that cannot be told.
bool ProcessIsElevated();
/// The build number of the running Windows, as the system's kernel gives it, whatever the program's manifest says.
DWORD RunningWindowsBuild();

// clang-format off
#define PLOMRIK_FILE_CALLS(PLOMRIK_FILE_CALL, PLOMRIK_FILE_QUESTION)                                                    \
    PLOMRIK_FILE_CALL(CreateFileW,                                                                                     \
                      HANDLE(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,                  \
                             DWORD disposition, DWORD flags, HANDLE model),                                            \
                      ::CreateFileW, Open, "CreateFileW", INVALID_HANDLE_VALUE,                                        \
                      (ERROR_GEN_FAILURE, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION), (), 0, 0, Plain)              \
    /* The bytes are on disk before the handle closes. */                                                              \
    PLOMRIK_FILE_CALL(CloseHandle, BOOL(HANDLE file), ::CloseHandle,                                                   \
                      Close, "CloseHandle", FALSE, (), (ERROR_GEN_FAILURE, ERROR_INVALID_HANDLE), 0, 0, Release)       \
    /* A handle whose type cannot be told is refused as a name of no disk file. */                                     \
    PLOMRIK_FILE_CALL(GetFileType, DWORD(HANDLE file), ::GetFileType,                                                  \
                      Inspect, "GetFileType", FILE_TYPE_UNKNOWN, (ERROR_GEN_FAILURE, ERROR_INVALID_HANDLE), (), 0,     \
                      ERROR_INVALID_NAME, Plain)                                                                       \
    PLOMRIK_FILE_CALL(GetFileInformationByHandle, BOOL(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information),         \
                      ::GetFileInformationByHandle, Inspect, "GetFileInformationByHandle", FALSE,                      \
                      (ERROR_GEN_FAILURE, ERROR_ACCESS_DENIED), (), 0, 0, Plain)                                       \
    PLOMRIK_FILE_CALL(GetFileInformationByHandleEx,                                                                    \
                      BOOL(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size),               \
                      ::GetFileInformationByHandleEx, Inspect, "GetFileInformationByHandleEx", FALSE,                  \
                      (ERROR_GEN_FAILURE, ERROR_ACCESS_DENIED), (), 0, 0, Plain)                                       \
    /* FSCTL_QUERY_ALLOCATED_RANGES: a file system that cannot tell its holes from its data is read whole. */          \
    PLOMRIK_FILE_CALL(DeviceIoControl,                                                                                 \
                      BOOL(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,              \
                           LPDWORD returned, LPOVERLAPPED at),                                                         \
                      ::DeviceIoControl, Read, "DeviceIoControl(FSCTL_QUERY_ALLOCATED_RANGES)", FALSE, (),             \
                      (ERROR_GEN_FAILURE, ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED), 0, 0, Plain)                   \
    /* A volume without a drive letter, a share's parent folder that the user may not list, a RAM disk or a file */    \
    /* system of user mode: the free space is asked for by the name as given. */                                             \
    PLOMRIK_FILE_CALL(GetFinalPathNameByHandleW, DWORD(HANDLE file, LPWSTR path, DWORD size, DWORD flags),             \
                      ::GetFinalPathNameByHandleW, Space, "GetFinalPathNameByHandleW", 0, (),                           \
                      (ERROR_GEN_FAILURE, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_FUNCTION,           \
                       ERROR_UNRECOGNIZED_VOLUME), 0, 0, Plain)                                                        \
    /* A volume that cannot tell its free space is left to the reservation and the write. */                                 \
    PLOMRIK_FILE_CALL(GetDiskFreeSpaceExW,                                                                             \
                      BOOL(LPCWSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free),    \
                      ::GetDiskFreeSpaceExW, Space, "GetDiskFreeSpaceExW", FALSE, (),                                   \
                      (ERROR_GEN_FAILURE, ERROR_NOT_READY), 0, 0, Plain)                                               \
    /* SetFileInformationByHandle(FileAllocationInfo): a file system that cannot reserve, and a system without the */  \
    /* call, let the save go on without. */                                                                            \
    PLOMRIK_FILE_CALL(SetAllocationInfo, BOOL(HANDLE file, LPVOID information, DWORD size),                            \
                      [](HANDLE file, LPVOID information, DWORD size) {                                                \
                          return ::SetFileInformationByHandle(file, FileAllocationInfo, information, size);            \
                      },                                                                                               \
                      Reserve, "SetFileInformationByHandle(FileAllocationInfo)", FALSE,                                \
                      (ERROR_GEN_FAILURE, ERROR_DISK_FULL),                                                            \
                      (ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION,                           \
                       ERROR_CALL_NOT_IMPLEMENTED), 0, 0, Plain)                                                       \
    /* SetFileInformationByHandle(FileDispositionInfo): the file goes when the handle that made it closes. */          \
    PLOMRIK_FILE_CALL(SetDispositionInfo, BOOL(HANDLE file, LPVOID information, DWORD size),                           \
                      [](HANDLE file, LPVOID information, DWORD size) {                                                \
                          return ::SetFileInformationByHandle(file, FileDispositionInfo, information, size);           \
                      },                                                                                               \
                      Remove, "SetFileInformationByHandle(FileDispositionInfo)", FALSE,                                \
                      (ERROR_GEN_FAILURE, ERROR_ACCESS_DENIED), (), 0, 0, Plain)                                       \
    PLOMRIK_FILE_CALL(ReadFile, BOOL(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED at),          \
                      ::ReadFile, Read, "ReadFile", FALSE, (ERROR_GEN_FAILURE, ERROR_LOCK_VIOLATION), (), 0, 0,        \
                      Transfer)                                                                                        \
    PLOMRIK_FILE_CALL(WriteFile, BOOL(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED at),        \
                      ::WriteFile, Write, "WriteFile", FALSE,                                                          \
                      (ERROR_GEN_FAILURE, ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, ERROR_LOCK_VIOLATION), (), 0, 0,    \
                      Transfer)                                                                                        \
    PLOMRIK_FILE_CALL(SetFilePointerEx, BOOL(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position,             \
                                             DWORD method),                                                            \
                      ::SetFilePointerEx, Truncate, "SetFilePointerEx", FALSE,                                         \
                      (ERROR_GEN_FAILURE, ERROR_NEGATIVE_SEEK), (), 0, 0, Plain)                                       \
    PLOMRIK_FILE_CALL(SetEndOfFile, BOOL(HANDLE file), ::SetEndOfFile, Truncate, "SetEndOfFile", FALSE,                \
                      (ERROR_GEN_FAILURE, ERROR_DISK_FULL, ERROR_ACCESS_DENIED), (), 0, 0, Plain)                      \
    PLOMRIK_FILE_CALL(FlushFileBuffers, BOOL(HANDLE file), ::FlushFileBuffers, Flush, "FlushFileBuffers", FALSE,       \
                      (ERROR_GEN_FAILURE, ERROR_DISK_FULL, ERROR_ACCESS_DENIED), (), 0, 0, Plain)                      \
    PLOMRIK_FILE_QUESTION(GetFullPathNameW, DWORD(LPCWSTR name, DWORD size, LPWSTR path, LPWSTR* part),                \
                          ::GetFullPathNameW)                                                                          \
    PLOMRIK_FILE_QUESTION(GetLongPathNameW, DWORD(LPCWSTR shortPath, LPWSTR longPath, DWORD size),                     \
                          ::GetLongPathNameW)                                                                          \
    /* Whether the process runs elevated, with the administrators' full token. */                                      \
    PLOMRIK_FILE_QUESTION(IsElevated, bool(), ProcessIsElevated)                                                       \
    /* The build of the running Windows: from Windows 11 (22000) a device name with an extension is a file's. */       \
    PLOMRIK_FILE_QUESTION(WindowsBuild, DWORD(), RunningWindowsBuild)
// clang-format on
