#include "platform/widgets/win32/Application.h"

#include "platform/widgets/Form.h"
#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Form.h"

void ShowWithCommand(TForm& form, int showCommand) {
    TFormPeer& peer = form.Peer();
    peer.PlaceForFirstShowing();
    const int command = showCommand == swShowMaximized     ? SW_SHOWMAXIMIZED
                        : showCommand == swShowMinNoActive ? SW_SHOWMINNOACTIVE
                                                           : SW_SHOWNORMAL;
    ShowWindow(peer.Handle(), command);
    // Windows puts the launcher's show state in place of the first ShowWindow's, hidden (0) included; the second
    // call shows the window as asked.
    const bool shown = IsWindowVisible(peer.Handle()) &&
                       (command == SW_SHOWMAXIMIZED     ? IsZoomed(peer.Handle()) != FALSE
                        : command == SW_SHOWMINNOACTIVE ? IsIconic(peer.Handle()) != FALSE
                                                        : !IsZoomed(peer.Handle()) && !IsIconic(peer.Handle()));
    if (!shown)
        ShowWindow(peer.Handle(), command);
    UpdateWindow(peer.Handle());
}

TApplicationPeer::TApplicationPeer()
    : FInstance(GetModuleHandleW(nullptr)),
      FTaskbarCreated(RegisterWindowMessageW(L"TaskbarCreated")) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClasses();
}

TApplication::TApplication(const String&) : FPeer(std::make_unique<TApplicationPeer>()) {
    Application = this;
    // The show state that the launch asked for (a shortcut set to open maximised, say).
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        ShowCommand = startup.wShowWindow;
}

TApplication::~TApplication() {
    for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
        delete *it;
    FPeer.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::AddForm(TForm* form) {
    FForms.push_back(form);
    if (!FMainForm)
        FMainForm = form;
}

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
