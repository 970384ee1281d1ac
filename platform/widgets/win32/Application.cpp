#include "platform/widgets/win32/Application.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Form.h"

namespace {

/// Shows a form as the launch's show state asks: maximised for 3, minimised without activation for 7, else normal.
void ShowWithCommand(TForm& form, int showCommand) {
    PlaceForFirstShowing(form);
    HWND window = WindowOf(form);
    const int command = showCommand == swShowMaximized     ? SW_SHOWMAXIMIZED
                        : showCommand == swShowMinNoActive ? SW_SHOWMINNOACTIVE
                                                           : SW_SHOWNORMAL;
    ShowWindow(window, command);
    // Windows puts the launcher's show state in place of the first ShowWindow's, hidden (0) included; the second
    // call shows the window as asked.
    const bool shown =
        IsWindowVisible(window) && (command == SW_SHOWMAXIMIZED     ? IsZoomed(window) != FALSE
                                    : command == SW_SHOWMINNOACTIVE ? IsIconic(window) != FALSE
                                                                    : !IsZoomed(window) && !IsIconic(window));
    if (!shown)
        ShowWindow(window, command);
    UpdateWindow(window);
}

} // namespace

/// The application on Win32: the common controls brought up and the window classes of the forms registered.
struct TApplication::TImpl {
    TImpl();

    /// The message number that the system broadcasts when the taskbar is made anew.
    UINT FTaskbarCreated;
};

TApplication::TImpl::TImpl() : FTaskbarCreated(RegisterWindowMessageW(L"TaskbarCreated")) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClasses();
}

TApplication::TImpl* TApplication::CreateImpl(TApplication& application, const String&) {
    auto* impl = new TImpl;
    // The show state that the launch asked for (a shortcut set to open maximised, say).
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        application.ShowCommand = startup.wShowWindow;
    return impl;
}

template struct TImplDeleter<TApplication::TImpl>;

UINT TaskbarCreatedMessage() { return Application ? Application->Impl().FTaskbarCreated : 0; }

void TApplication::WatchMainForm(TForm&) {}

void TApplication::Run() {
    if (!FMainForm)
        return;
    ShowWithCommand(*FMainForm, ShowCommand);
    MSG message;
    // Closing the main form posts WM_QUIT, which ends the loop at once.
    for (;;) {
        if (OnIdle && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE))
            OnIdle();
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TApplication::ShowException(const Exception& error) {
    // Task-modal: every window of the program is disabled while the box is up.
    MessageBoxW(nullptr, WideText(ErrorBoxText(error.Message())).c_str(), WideText(FTitle).c_str(),
                MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}
