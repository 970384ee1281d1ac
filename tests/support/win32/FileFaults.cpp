#include "tests/support/FileFaults.h"
#include "platform/win32/FileCalls.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include <windows.h>

namespace {

/// The Windows calls of the file services; SetFileInformationByHandle counts as the call of the class it sets.
enum TWindowsCall {
    wcCreateFile,
    wcCloseHandle,
    wcGetFileType,
    wcGetFileInformation,
    wcGetFinalPathName,
    wcGetDiskFreeSpace,
    wcSetAllocation,
    wcSetDisposition,
    wcSetFileInformation,
    wcReadFile,
    wcWriteFile,
    wcSetFilePointer,
    wcSetEndOfFile,
    wcFlushFileBuffers,
    wcGetFileInformationEx,
    wcDeviceIoControl,
};

TFileStep StepOf(TWindowsCall call) {
    switch (call) {
    case wcCreateFile:
        return TFileStep::Open;
    case wcCloseHandle:
        return TFileStep::Close;
    case wcGetFileType:
    case wcGetFileInformation:
    case wcGetFileInformationEx:
    case wcSetFileInformation:
        return TFileStep::Inspect;
    case wcGetFinalPathName:
    case wcGetDiskFreeSpace:
        return TFileStep::Room;
    case wcSetAllocation:
        return TFileStep::Reserve;
    case wcSetDisposition:
        return TFileStep::Remove;
    case wcReadFile:
    case wcDeviceIoControl:
        return TFileStep::Read;
    case wcWriteFile:
        return TFileStep::Write;
    case wcSetFilePointer:
    case wcSetEndOfFile:
        return TFileStep::Truncate;
    case wcFlushFileBuffers:
        return TFileStep::Flush;
    }
    return TFileStep::Inspect;
}

TWindowsCall SystemCall(const TFileCall& call) { return static_cast<TWindowsCall>(call.System); }

TWindowsCall InformationCall(FILE_INFO_BY_HANDLE_CLASS kind) {
    return kind == FileAllocationInfo    ? wcSetAllocation
           : kind == FileDispositionInfo ? wcSetDisposition
                                         : wcSetFileInformation;
}

} // namespace

/// Wraps the Windows file calls and puts them back when it goes.
struct TFileFaults::TSeam {
    explicit TSeam(TFileFaults& faults) : FFaults(faults) {
        TFileCalls& calls = FileCalls();
        Wrap(calls.CreateFileW, INVALID_HANDLE_VALUE, [](auto...) { return wcCreateFile; });
        // A failing close is made to fail after closing, as a handle that stayed open would keep the file held.
        calls.CloseHandle = [this, real = calls.CloseHandle](HANDLE file) -> BOOL {
            const BOOL closed = real(file);
            if (auto fault = FFaults.Next({StepOf(wcCloseHandle), wcCloseHandle}); fault && !fault->Short) {
                SetLastError(static_cast<DWORD>(fault->Code));
                return FALSE;
            }
            return closed;
        };
        Wrap(calls.GetFileType, DWORD(FILE_TYPE_UNKNOWN), [](auto...) { return wcGetFileType; });
        Wrap(calls.GetFileInformationByHandle, BOOL(FALSE), [](auto...) { return wcGetFileInformation; });
        Wrap(calls.GetFileInformationByHandleEx, BOOL(FALSE), [](auto...) { return wcGetFileInformationEx; });
        Wrap(calls.DeviceIoControl, BOOL(FALSE), [](auto...) { return wcDeviceIoControl; });
        Wrap(calls.GetFinalPathNameByHandleW, DWORD(0), [](auto...) { return wcGetFinalPathName; });
        Wrap(calls.GetDiskFreeSpaceExW, BOOL(FALSE), [](auto...) { return wcGetDiskFreeSpace; });
        Wrap(calls.SetFileInformationByHandle, BOOL(FALSE),
             [](HANDLE, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID, DWORD) { return InformationCall(kind); });
        WrapTransfer(calls.ReadFile, wcReadFile);
        WrapTransfer(calls.WriteFile, wcWriteFile);
        Wrap(calls.SetFilePointerEx, BOOL(FALSE), [](auto...) { return wcSetFilePointer; });
        Wrap(calls.SetEndOfFile, BOOL(FALSE), [](auto...) { return wcSetEndOfFile; });
        Wrap(calls.FlushFileBuffers, BOOL(FALSE), [](auto...) { return wcFlushFileBuffers; });
    }
    ~TSeam() { FileCalls() = FSaved; }
    TSeam(const TSeam&) = delete;
    TSeam& operator=(const TSeam&) = delete;

private:
    template <class R, class... A, class F> void Wrap(std::function<R(A...)>& call, R failure, F which) {
        call = [this, failure, which, real = call](A... args) -> R {
            const TWindowsCall kind = which(args...);
            if (auto fault = FFaults.Next({StepOf(kind), kind}); fault && !fault->Short) {
                SetLastError(static_cast<DWORD>(fault->Code));
                return failure;
            }
            return real(args...);
        };
    }

    /// Wraps a read or a write, which a short fault lets move one byte.
    template <class TBuffer>
    void WrapTransfer(std::function<BOOL(HANDLE, TBuffer, DWORD, LPDWORD, LPOVERLAPPED)>& call, TWindowsCall kind) {
        call = [this, kind, real = call](HANDLE file, TBuffer buffer, DWORD count, LPDWORD done,
                                         LPOVERLAPPED at) -> BOOL {
            if (auto fault = FFaults.Next({StepOf(kind), kind})) {
                if (fault->Short)
                    return real(file, buffer, std::min<DWORD>(count, 1), done, at);
                SetLastError(static_cast<DWORD>(fault->Code));
                return FALSE;
            }
            return real(file, buffer, count, done, at);
        };
    }

    TFileFaults& FFaults;
    TFileCalls FSaved = FileCalls();
};

TFileFaults::TFileFaults(TDecide decide) : FDecide(std::move(decide)), FSeam(std::make_unique<TSeam>(*this)) {}

TFileFaults::~TFileFaults() = default;

std::string CallName(const TFileCall& call) {
    static const char* const names[] = {"CreateFileW",
                                        "CloseHandle",
                                        "GetFileType",
                                        "GetFileInformationByHandle",
                                        "GetFinalPathNameByHandleW",
                                        "GetDiskFreeSpaceExW",
                                        "SetFileInformationByHandle(FileAllocationInfo)",
                                        "SetFileInformationByHandle(FileDispositionInfo)",
                                        "SetFileInformationByHandle",
                                        "ReadFile",
                                        "WriteFile",
                                        "SetFilePointerEx",
                                        "SetEndOfFile",
                                        "FlushFileBuffers",
                                        "GetFileInformationByHandleEx",
                                        "DeviceIoControl(FSCTL_QUERY_ALLOCATED_RANGES)"};
    return names[SystemCall(call)];
}

std::vector<TSystemFault> FaultsOf(const TFileCall& call) {
    std::vector<TSystemFault> faults;
    auto add = [&](std::initializer_list<DWORD> errors, bool goesOn = false) {
        for (DWORD error : errors)
            faults.push_back(FailureOf(static_cast<int>(error), goesOn));
    };
    switch (SystemCall(call)) {
    case wcCreateFile:
        add({ERROR_GEN_FAILURE, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION});
        break;
    case wcCloseHandle:
        // The bytes are on disk before the handle closes.
        add({ERROR_GEN_FAILURE, ERROR_INVALID_HANDLE}, true);
        break;
    case wcGetFileType:
        // A handle whose type cannot be told is refused as a name of no disk file.
        for (DWORD error : {ERROR_GEN_FAILURE, ERROR_INVALID_HANDLE}) {
            faults.push_back(FailureOf(static_cast<int>(error)));
            faults.back().Reports = ERROR_INVALID_NAME;
        }
        break;
    case wcGetFileInformation:
    case wcGetFileInformationEx:
    case wcSetFileInformation:
    case wcSetDisposition:
        add({ERROR_GEN_FAILURE, ERROR_ACCESS_DENIED});
        break;
    case wcGetFinalPathName:
        // A volume without a drive letter, a share's parent folder that the user may not list, a RAM disk or a
        // file system of user mode: the room is asked for by the name as given.
        add({ERROR_GEN_FAILURE, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_FUNCTION,
             ERROR_UNRECOGNIZED_VOLUME},
            true);
        break;
    case wcGetDiskFreeSpace:
        // A volume that cannot tell its room is left to the reservation and the write.
        add({ERROR_GEN_FAILURE, ERROR_NOT_READY}, true);
        break;
    case wcSetAllocation:
        add({ERROR_GEN_FAILURE, ERROR_DISK_FULL});
        // A file system that cannot reserve, and a system without the call, let the save go on without.
        add({ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION, ERROR_CALL_NOT_IMPLEMENTED}, true);
        break;
    case wcReadFile:
        add({ERROR_GEN_FAILURE, ERROR_LOCK_VIOLATION});
        faults.push_back(ShortTransfer());
        break;
    case wcDeviceIoControl:
        // A file system that cannot tell its holes from its data is read whole.
        add({ERROR_GEN_FAILURE, ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED}, true);
        break;
    case wcWriteFile:
        add({ERROR_GEN_FAILURE, ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, ERROR_LOCK_VIOLATION});
        faults.push_back(ShortTransfer());
        break;
    case wcSetFilePointer:
        add({ERROR_GEN_FAILURE, ERROR_NEGATIVE_SEEK});
        break;
    case wcSetEndOfFile:
    case wcFlushFileBuffers:
        add({ERROR_GEN_FAILURE, ERROR_DISK_FULL, ERROR_ACCESS_DENIED});
        break;
    }
    return faults;
}

TSystemFault EverydayFault(const TFileCall& call) {
    for (const TSystemFault& fault : FaultsOf(call))
        if (fault.Code == ERROR_GEN_FAILURE)
            return fault;
    return FailureOf(ERROR_GEN_FAILURE);
}

int UnsupportedCode() { return ERROR_NOT_SUPPORTED; }
