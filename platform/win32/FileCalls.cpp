#include "platform/win32/FileCalls.h"

namespace {

bool ProcessIsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) && elevation.TokenIsElevated;
    CloseHandle(token);
    return elevated;
}

} // namespace

TFileCalls SystemFileCalls() {
    TFileCalls calls;
    calls.CreateFileW = ::CreateFileW;
    calls.CloseHandle = ::CloseHandle;
    calls.GetFileType = ::GetFileType;
    calls.GetFileInformationByHandle = ::GetFileInformationByHandle;
    calls.GetFileInformationByHandleEx = ::GetFileInformationByHandleEx;
    calls.DeviceIoControl = ::DeviceIoControl;
    calls.GetFinalPathNameByHandleW = ::GetFinalPathNameByHandleW;
    calls.GetDiskFreeSpaceExW = ::GetDiskFreeSpaceExW;
    calls.SetFileInformationByHandle = ::SetFileInformationByHandle;
    calls.ReadFile = ::ReadFile;
    calls.WriteFile = ::WriteFile;
    calls.SetFilePointerEx = ::SetFilePointerEx;
    calls.SetEndOfFile = ::SetEndOfFile;
    calls.FlushFileBuffers = ::FlushFileBuffers;
    calls.GetFullPathNameW = ::GetFullPathNameW;
    calls.GetLongPathNameW = ::GetLongPathNameW;
    calls.IsElevated = ProcessIsElevated;
    return calls;
}

TFileCalls& FileCalls() {
    static TFileCalls calls = SystemFileCalls();
    return calls;
}
