#pragma once

#include <string>

#include <windows.h>

/// plomrik.exe, in the build folder above the test program's own folder.
inline std::wstring ProgramFile() {
    std::wstring path(MAX_PATH * 4, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    for (int up = 0; up < 2; ++up)
        path.resize(path.find_last_of(L"\\/"));
    return path + L"\\plomrik.exe";
}
