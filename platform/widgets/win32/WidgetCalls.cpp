#include "platform/widgets/win32/WidgetCalls.h"

TWidgetCalls SystemWidgetCalls() {
    TWidgetCalls calls;
    calls.GetOpenFileNameW = ::GetOpenFileNameW;
    calls.GetSaveFileNameW = ::GetSaveFileNameW;
    calls.ChangeWindowMessageFilterEx = ::ChangeWindowMessageFilterEx;
    calls.PeekMessageW = ::PeekMessageW;
    calls.GetKeyboardLayout = ::GetKeyboardLayout;
    calls.GetKeyboardLayoutList = ::GetKeyboardLayoutList;
    calls.VkKeyScanExW = ::VkKeyScanExW;
    calls.MapVirtualKeyExW = ::MapVirtualKeyExW;
    return calls;
}

TWidgetCalls& WidgetCalls() {
    static TWidgetCalls calls = SystemWidgetCalls();
    return calls;
}

void KeepResponding() {
    // "Not responding" is a thread that has not looked at its queue for some seconds. PM_NOREMOVE leaves every
    // posted message where it is; only messages sent from other threads run, as at any look at the queue.
    MSG message;
    WidgetCalls().PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
}
