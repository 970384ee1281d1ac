#pragma once

#include <string>

#include <windows.h>

/// The main window of plomrik.exe running as the process, or null.
inline HWND MainWindowOf(DWORD process) {
    struct TFound {
        DWORD Process;
        HWND Window;
    } found{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* found = reinterpret_cast<TFound*>(context);
            DWORD owner = 0;
            wchar_t name[64] = {};
            GetWindowThreadProcessId(window, &owner);
            if (owner == found->Process && GetClassNameW(window, name, 64) && std::wstring(name) == L"TPlomrikForm") {
                found->Window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.Window;
}

/// Waits until condition holds, for 30 seconds at most; whether it came to hold.
template <class F> bool Await(F condition) {
    const ULONGLONG end = GetTickCount64() + 30000;
    while (!condition()) {
        if (GetTickCount64() > end)
            return false;
        // The other process's window changes on its own thread; this one has no window to keep responding.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return true;
}
