// plomrik.exe started by a launcher that asks for a show state, as a shortcut or another program does: the main
// window opens maximised for 3, minimised for 7, and visible and normal for every other state, hidden (0) included.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "tests/support/win32/ProgramFile.h"
#include "tests/support/win32/ProgramWindow.h"

namespace {

/// How the window shows: "hidden", "minimised", "maximised" or "normal".
std::string ShownAs(HWND window) {
    if (!IsWindowVisible(window))
        return "hidden";
    if (IsIconic(window))
        return "minimised";
    return IsZoomed(window) ? "maximised" : "normal";
}

} // namespace

// "ShowWindow function (winuser.h)", https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-showwindow:
// the first ShowWindow of a program whose launcher gave STARTUPINFO's wShowWindow takes that state in place of its
// own. Wine does not put it in place, so only real Windows can fail the rows of 0, 2, 4 and 6 on the old code; the
// rows of 3 and 7 hold the states that the program honours.
TEST(ShowStateTest, TheWindowOpensNormalForEveryLaunchStateButMaximisedAndMinimised) {
    const struct {
        WORD State;
        const char* Shown;
    } cases[] = {
        {SW_HIDE, "normal"},           {SW_SHOWMINIMIZED, "normal"}, {SW_SHOWMAXIMIZED, "maximised"},
        {SW_SHOWNOACTIVATE, "normal"}, {SW_MINIMIZE, "normal"},      {SW_SHOWMINNOACTIVE, "minimised"},
    };
    const std::wstring program = ProgramFile();
    for (const auto& c : cases) {
        SCOPED_TRACE("wShowWindow " + std::to_string(c.State));
        PROCESS_INFORMATION process = StartProgram(program, &c.State);
        ASSERT_NE(process.hProcess, nullptr) << GetLastError();
        HWND window = nullptr;
        EXPECT_TRUE(Await([&] { return (window = MainWindowOf(process.dwProcessId)) != nullptr; }));
        if (window) {
            // The window goes through its states as it opens; it settles on the one asked for.
            Await([&] { return ShownAs(window) == c.Shown; });
            EXPECT_EQ(ShownAs(window), c.Shown);
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(EndOfProgram(process), 0u);
    }
}

// "GetWindowDpiAwarenessContext function (winuser.h)",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-getwindowdpiawarenesscontext: the program's
// window is aware of each monitor's scale, which its manifest asks for, so that the system never stretches it. Wine
// answers so for a window of the system's scale too: only Windows can fail this row on a manifest without it.
TEST(ShowStateTest, TheWindowIsAwareOfEachMonitorsScale) {
    const std::wstring program = ProgramFile();
    PROCESS_INFORMATION process = StartProgram(program);
    ASSERT_NE(process.hProcess, nullptr) << GetLastError();
    HWND window = nullptr;
    EXPECT_TRUE(Await([&] { return (window = MainWindowOf(process.dwProcessId)) != nullptr; }));
    if (window) {
        // Windows 10's calls, which the headers give only for it: taken from the system at the run.
        const HMODULE user = GetModuleHandleW(L"user32.dll");
        const auto contextOf = reinterpret_cast<HANDLE(WINAPI*)(HWND)>(
            reinterpret_cast<void*>(GetProcAddress(user, "GetWindowDpiAwarenessContext")));
        const auto awarenessOf = reinterpret_cast<int(WINAPI*)(HANDLE)>(
            reinterpret_cast<void*>(GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext")));
        ASSERT_TRUE(contextOf && awarenessOf);
        constexpr int PerMonitorAware = 2; // DPI_AWARENESS_PER_MONITOR_AWARE
        EXPECT_EQ(awarenessOf(contextOf(window)), PerMonitorAware);
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    EndOfProgram(process);
}
