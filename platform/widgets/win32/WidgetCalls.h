#pragma once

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
/// The calls in use by the back end: the system's, unless a test replaced some.
TWidgetCalls& WidgetCalls();

/// Keeps the calls in use as they were when it was made and puts them back when it goes.
class TScopedWidgetCalls {
public:
    TScopedWidgetCalls() : FSaved(WidgetCalls()) {}
    ~TScopedWidgetCalls() { WidgetCalls() = FSaved; }
    TScopedWidgetCalls(const TScopedWidgetCalls&) = delete;
    TScopedWidgetCalls& operator=(const TScopedWidgetCalls&) = delete;

private:
    TWidgetCalls FSaved;
};

/// Looks at the thread's queue without taking anything from it, so that Windows counts a window whose thread is busy
/// in a long loop as responding; nothing queued is dispatched, so no user input arrives meanwhile.
void KeepResponding();
