#include "platform/win32/FileCalls.h"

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
    return calls;
}

TFileCalls& FileCalls() {
    static TFileCalls calls = SystemFileCalls();
    return calls;
}
