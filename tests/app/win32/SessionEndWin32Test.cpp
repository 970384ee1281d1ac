// plomrik.exe when the session ends, told so by another process as Windows tells every program's window: the
// answer to the question is yes, and the end of the session ends the program, its window destroyed and its exit
// code 0, while a session that goes on leaves it running.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/win32/ProgramFile.h"
#include "tests/support/win32/ProgramWindow.h"

// "WM_ENDSESSION message", https://learn.microsoft.com/en-us/windows/win32/shutdown/wm-endsession: "the session can
// end any time after all applications have returned from processing this message", so the program ends before it
// answers; Windows would end the process afterwards anyway, Wine does not, and so only Wine tells whether the
// program ends itself. lParam says why the session ends (0 for a shutdown); wParam FALSE says that it goes on.
TEST(SessionEndTest, TheEndOfTheSessionEndsTheProgramWithZeroAndASessionThatGoesOnLeavesItRunning) {
    const struct {
        const char* Name;
        WPARAM Ends;
        LPARAM Why;
    } cases[] = {
        {"shutdown", TRUE, 0},
        {"log off", TRUE, ENDSESSION_LOGOFF},
        {"the restart manager closes the program", TRUE, ENDSESSION_CLOSEAPP},
        {"the session goes on", FALSE, 0},
    };
    const std::wstring program = ProgramFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PROCESS_INFORMATION process = StartProgram(program);
        ASSERT_NE(process.hProcess, nullptr) << GetLastError();
        HWND window = nullptr;
        EXPECT_TRUE(Await([&] { return (window = MainWindowOf(process.dwProcessId)) != nullptr; }));
        // Shown once it is made and its load is done, as the run begins.
        if (window && Await([&] { return IsWindowVisible(window) != FALSE; })) {
            DWORD_PTR answer = FALSE;
            EXPECT_NE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, c.Why, SMTO_NORMAL, 30000, &answer), 0);
            EXPECT_EQ(answer, DWORD_PTR(TRUE));
            // The program that ends gives no answer to this one.
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(window, WM_ENDSESSION, c.Ends, c.Why, SMTO_NORMAL, 30000, &ignored);
            if (c.Ends) {
                EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
                EXPECT_FALSE(IsWindow(window));
            } else {
                // Still there, and still answering.
                EXPECT_NE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored), 0);
                EXPECT_TRUE(IsWindowVisible(window));
                EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), DWORD(WAIT_TIMEOUT));
                PostMessageW(window, WM_CLOSE, 0, 0);
            }
        }
        EXPECT_EQ(EndOfProgram(process), 0u);
    }
}
