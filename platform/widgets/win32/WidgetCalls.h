#pragma once

#include "platform/ScopedOverride.h"
#include "platform/widgets/win32/Windows.h"

#include <functional>

/// The system calls of the back end whose effect only real Windows shows, one entry each, so that a test can see
/// what the program asks of them or make them act as Windows does.
struct TWidgetCalls {
    std::function<BOOL(LPOPENFILENAMEW dialog)> GetOpenFileNameW;
    std::function<BOOL(LPOPENFILENAMEW dialog)> GetSaveFileNameW;
    std::function<BOOL(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT status)>
        ChangeWindowMessageFilterEx;
    std::function<BOOL(LPMSG message, HWND window, UINT first, UINT last, UINT remove)> PeekMessageW;
    std::function<HKL(DWORD thread)> GetKeyboardLayout;
    std::function<int(int count, HKL* layouts)> GetKeyboardLayoutList;
    std::function<SHORT(WCHAR character, HKL layout)> VkKeyScanExW;
    std::function<UINT(UINT code, UINT mapType, HKL layout)> MapVirtualKeyExW;
};

/// The calls as the system makes them.
TWidgetCalls SystemWidgetCalls();
/// The calls in use by the back end: the system's, unless a test replaced some through a TScopedOverride.
TWidgetCalls& WidgetCalls();

/// Looks at the thread's queue without taking anything from it, so that Windows counts a window whose thread is busy
/// in a long loop as responding; nothing queued is dispatched, so no user input arrives meanwhile.
void KeepResponding();
