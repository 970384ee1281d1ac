#pragma once

#include <string>

#include <windows.h>

/// A second process (FileHolder.exe, beside the test program) that holds a file open with the given access and
/// share modes while it lives; throws std::runtime_error when it cannot start or cannot open the file.
class TFileHolder {
public:
    TFileHolder(const std::string& path, DWORD access, DWORD share);
    ~TFileHolder();
    TFileHolder(const TFileHolder&) = delete;
    TFileHolder& operator=(const TFileHolder&) = delete;

private:
    /// Lets the second process close the file and waits for it to end.
    void End();

    HANDLE FProcess = nullptr;
    HANDLE FRelease = nullptr;
};
