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

/// Starts the program with the show state asked of its window (STARTF_USESHOWWINDOW) or, with none, the default;
/// its process and thread, or a process of 0 where it could not start.
inline PROCESS_INFORMATION StartProgram(const std::wstring& program, const WORD* show = nullptr) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (show) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *show;
    }
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        process = PROCESS_INFORMATION{};
    return process;
}

/// Waits up to 30 seconds for the program to end, ends it where it has not, and closes its handles; its exit code.
inline DWORD EndOfProgram(PROCESS_INFORMATION& process) {
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}
