#pragma once

// The system's headers as the back end takes them: wide functions only, no min and max macros.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <string>
#include <string_view>

#include "platform/AnsiString.h"
#include "platform/win32/WideText.h"

/// Wide text from the system as ANSI; a character outside the code page becomes '?'.
String AnsiFromWide(std::wstring_view text);
/// The system's dots per inch, which the program declares itself aware of, so that nothing is stretched.
int SystemDpi();
/// The dots per inch of the monitor that the window is on, as the program is aware of each monitor's; the system's
/// where Windows tells no window's own (before Windows 10's version 1607).
int WindowDpi(HWND window);
/// Runs a window procedure's body: an error that escapes it goes to the error box, as from an event handler.
LRESULT GuardedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT (*body)(HWND, UINT, WPARAM, LPARAM));
