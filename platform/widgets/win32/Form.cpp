#include "platform/widgets/win32/Form.h"

#include "platform/SaveUnderWay.h"
#include "platform/TimeSettings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/win32/Application.h"
#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Memo.h"
#include "platform/widgets/win32/Menus.h"
#include "platform/widgets/win32/StatusBar.h"
#include "platform/widgets/win32/WidgetCalls.h"

namespace {

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD FormExStyle = WS_EX_APPWINDOW;

/// A brush of the colour; one of the system's colours is the system's own brush, which is never freed.
HBRUSH ColorBrush(TColor color, bool& own) {
    own = !IsSystemColor(color);
    if (!own)
        return GetSysColorBrush(static_cast<int>(color & 0xFF));
    return CreateSolidBrush(RGB(ColorRed(color), ColorGreen(color), ColorBlue(color)));
}

} // namespace

/// The form on Win32: a top-level window of the program's own class, its client area below the menu bar holding
/// the controls.
struct TForm::TImpl {
    explicit TImpl(TForm& form);
    ~TImpl();
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;

    /// Sizes the window so that its client area below the menu bar is the form's client size.
    void ApplyClientSize();
    /// Lays the form's controls out in the client area as it is now.
    void Arrange();
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    TForm& FForm;
    HWND FHandle;
    /// The colour of the client area.
    HBRUSH FBackground = nullptr;
    bool FOwnBackground = false;
    /// The dots per inch of the monitor that the window is on, at which design pixels are laid out.
    int FDpi = 0;
    HWND FFocus = nullptr;
    bool FShown = false;
    bool FClosed = false;
};

TForm::TImpl::TImpl(TForm& form) : FForm(form) {
    RegisterWindowClasses();
    FHandle = CreateWindowExW(FormExStyle, FormClassName, L"", FormStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // Explorer's broadcast of a new taskbar comes from a process of lower integrity, which the system keeps from an
    // elevated window unless the window lets that message in; the hosts file is saved elevated.
    if (FHandle && TaskbarCreatedMessage())
        WidgetCalls().ChangeWindowMessageFilterEx(FHandle, TaskbarCreatedMessage(), MSGFLT_ALLOW, nullptr);
    FDpi = WindowDpi(FHandle);
}

TForm::TImpl::~TImpl() {
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
    if (FOwnBackground)
        DeleteObject(FBackground);
}

TForm::TImpl* TForm::CreateImpl(TForm& form) { return new TImpl(form); }

template struct TImplDeleter<TForm::TImpl>;

void* TForm::Handle() const { return FImpl->FHandle; }

HWND WindowOf(const TForm& form) { return form.Impl().FHandle; }

void TForm::SetCaption(const String& caption) {
    FCaption = caption;
    SetWindowTextW(FImpl->FHandle, WideText(caption).c_str());
}

void TForm::SetColor(TColor color) {
    if (FImpl->FOwnBackground)
        DeleteObject(FImpl->FBackground);
    FImpl->FBackground = ColorBrush(color, FImpl->FOwnBackground);
    InvalidateRect(FImpl->FHandle, nullptr, TRUE);
}

void TForm::SetFont(const TFont&) {
    // No control here takes the form's font: the editor has its own, the status bar the system's, and the menu bar
    // is drawn by the system. A font made for it would be given to none.
}

void TForm::SetMenu(TMainMenu* menu) {
    AttachMenu(*menu, FImpl->FHandle);
    FImpl->ApplyClientSize();
}

void TForm::Arrange() { FImpl->Arrange(); }

void TForm::ApplyClientSize() { FImpl->ApplyClientSize(); }

int TForm::Scaled(int designPixels) const { return MulDiv(designPixels, FImpl->FDpi, 96); }

TRect TForm::ClientRect() const {
    RECT client;
    GetClientRect(FImpl->FHandle, &client);
    return Bounds(0, 0, client.right, client.bottom);
}

void TForm::SetSize(int width, int height) {
    SetWindowPos(FImpl->FHandle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::Width() const {
    RECT outer;
    GetWindowRect(FImpl->FHandle, &outer);
    return outer.right - outer.left;
}

int TForm::Height() const {
    RECT outer;
    GetWindowRect(FImpl->FHandle, &outer);
    return outer.bottom - outer.top;
}

void TForm::Show() {
    PlaceForFirstShowing(*this);
    ShowWindow(FImpl->FHandle, SW_SHOWNORMAL);
}

void TForm::Close() { SendMessageW(FImpl->FHandle, WM_CLOSE, 0, 0); }

void TForm::TImpl::ApplyClientSize() {
    if (FForm.DesignClientWidth() <= 0 || FForm.DesignClientHeight() <= 0)
        return;
    RECT outer{0, 0, FForm.Scaled(FForm.DesignClientWidth()), FForm.Scaled(FForm.DesignClientHeight())};
    AdjustWindowRectEx(&outer, FormStyle, GetMenu(FHandle) != nullptr, FormExStyle);
    SetWindowPos(FHandle, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::TImpl::Arrange() {
    // While the window is being made the form has no controls yet, nor the dots per inch to lay them out at.
    if (FDpi == 0)
        return;
    RECT client;
    GetClientRect(FHandle, &client);
    // A bar along the bottom is as high as its font needs.
    const std::vector<TRect> placed = FForm.PlacedBounds(client.right, client.bottom, [](TControl& control) {
        auto* bar = dynamic_cast<TStatusBar*>(&control);
        return bar ? StatusBarHeight(*bar) : 0;
    });
    for (std::size_t i = 0; i < placed.size(); ++i)
        MoveWindow(WindowOf(*FForm.Placements()[i].Control), placed[i].Left, placed[i].Top, placed[i].Width(),
                   placed[i].Height(), TRUE);
}

void PlaceForFirstShowing(TForm& form) {
    TForm::TImpl& impl = form.Impl();
    if (impl.FShown)
        return;
    impl.FShown = true;
    impl.FClosed = false;
    if (form.Position() != poScreenCenter)
        return;
    // Centred by its outer size on the primary screen, never at negative coordinates.
    RECT outer;
    GetWindowRect(impl.FHandle, &outer);
    const TRect centred =
        TForm::CentredBounds(Bounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                             outer.right - outer.left, outer.bottom - outer.top);
    SetWindowPos(impl.FHandle, nullptr, centred.Left, centred.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetFocusControl(TForm& form, HWND control) { form.Impl().FFocus = control; }

LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* impl = static_cast<TForm::TImpl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
        impl->FHandle = window;
    }
    return GuardedWindowProc(window, message, wParam, lParam, [](HWND handle, UINT msg, WPARAM w, LPARAM l) {
        auto* impl = reinterpret_cast<TForm::TImpl*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
        return impl ? impl->Dispatch(msg, w, l) : DefWindowProcW(handle, msg, w, l);
    });
}

LRESULT TForm::TImpl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TaskbarCreatedMessage() && message != 0) {
        ReadRegionalSettings();
        return 0;
    }
    switch (message) {
    case WM_SIZE:
        Arrange();
        return 0;
    case WM_ERASEBKGND:
        if (FBackground) {
            RECT client;
            GetClientRect(FHandle, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, FBackground);
            return 1;
        }
        break;
    case WM_CTLCOLOREDIT:
        return EditColors(reinterpret_cast<HDC>(wParam));
    case WM_COMMAND:
        // A menu's command: no control sends it, and it is no accelerator's.
        if (lParam == 0 && HIWORD(wParam) == 0) {
            if (TMenuItem* item = ItemOfCommand(LOWORD(wParam)))
                item->Click();
            return 0;
        }
        break;
    case WM_MENUCHAR:
        return MenuChar(static_cast<wchar_t>(LOWORD(wParam)), reinterpret_cast<HMENU>(lParam));
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(FHandle, focus))
                FFocus = focus;
        } else if (FFocus && !HIWORD(wParam))
            SetFocus(FFocus);
        return 0;
    case WM_SETFOCUS:
        if (FFocus)
            SetFocus(FFocus);
        return 0;
    case WM_SYSCOLORCHANGE:
        // The common controls take the system's new colours only when their top-level window hands the change on.
        for (HWND child = GetWindow(FHandle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_SYSCOLORCHANGE, wParam, lParam);
        return 0;
    case WM_DPICHANGED: {
        // The window moved to a monitor of another scale, or the scale changed: fonts and layout at the new dots
        // per inch, in the rectangle that the system suggests for them.
        FDpi = HIWORD(wParam) > 0 ? HIWORD(wParam) : FDpi;
        for (const TForm::TPlacement& placement : FForm.Placements()) {
            if (auto* memo = dynamic_cast<TMemo*>(placement.Control))
                SetMemoDpi(*memo, FDpi);
            else if (auto* bar = dynamic_cast<TStatusBar*>(placement.Control))
                SetStatusBarDpi(*bar, FDpi);
        }
        if (const auto* suggested = reinterpret_cast<const RECT*>(lParam))
            SetWindowPos(FHandle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Arrange();
        return 0;
    }
    case WM_SETTINGCHANGE:
        // The time format follows the regional settings as they are when the system announces a change, and the
        // status bar the system's font.
        ReadRegionalSettings();
        Arrange();
        break;
    case WM_CLOSE:
        // Closing never asks and is never refused; closing the main form ends the run at once.
        ShowWindow(FHandle, SW_HIDE);
        FClosed = true;
        if (Application && Application->MainForm() == &FForm)
            PostQuitMessage(0);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // "The session can end any time after all applications have returned from processing this message"
        // (learn.microsoft.com/windows/win32/shutdown/wm-endsession): the run ends before the answer, as closing
        // the main form ends it. A save under way, which some look at the queue let this message into, writes to
        // its end first.
        if (wParam && Application && Application->MainForm() == &FForm) {
            ShowWindow(FHandle, SW_HIDE);
            FClosed = true;
            TSaveUnderWay::AfterSaves([] {
                if (Application)
                    Application->EndRunNow();
            });
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}
