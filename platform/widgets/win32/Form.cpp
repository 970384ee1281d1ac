#include "platform/widgets/win32/Form.h"

#include "platform/TimeSettings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/win32/Application.h"
#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Memo.h"
#include "platform/widgets/win32/Menus.h"
#include "platform/widgets/win32/WidgetCalls.h"

#include <algorithm>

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

TFormPeer::TFormPeer(TForm& form) : FForm(form) {
    RegisterWindowClasses();
    FHandle = CreateWindowExW(FormExStyle, FormClassName, L"", FormStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // Explorer's broadcast of a new taskbar comes from a process of lower integrity, which the system keeps from an
    // elevated window unless the window lets that message in; the hosts file is saved elevated.
    if (Application && FHandle && Application->Peer().TaskbarCreated())
        WidgetCalls().ChangeWindowMessageFilterEx(FHandle, Application->Peer().TaskbarCreated(), MSGFLT_ALLOW, nullptr);
}

TFormPeer::~TFormPeer() {
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
    if (FOwnBackground)
        DeleteObject(FBackground);
    if (FFont)
        DeleteObject(FFont);
}

TForm::TForm(TComponent* owner) : TComponent(owner), FPeer(new TFormPeer(*this)) {}

TForm::~TForm() {
    // The controls' windows are children of the form's: they go first, through their components.
    DestroyComponents();
    delete FPeer;
}

void TForm::SetCaption(const String& caption) {
    FCaption = caption;
    SetWindowTextW(FPeer->Handle(), WideText(caption).c_str());
}

void TForm::SetClientSize(int width, int height) {
    FClientWidth = width;
    FClientHeight = height;
    FPeer->ApplyClientSize();
}

void TForm::SetColor(TColor color) {
    if (FPeer->FOwnBackground)
        DeleteObject(FPeer->FBackground);
    FPeer->FBackground = ColorBrush(color, FPeer->FOwnBackground);
    InvalidateRect(FPeer->Handle(), nullptr, TRUE);
}

void TForm::SetFont(const TFont& font) {
    if (FPeer->FFont)
        DeleteObject(FPeer->FFont);
    FPeer->FFont =
        CreateFontW(-Scaled(font.Height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, WideText(font.Name).c_str());
}

void TForm::SetMenu(TMainMenu* menu) {
    FPeer->FMenu = menu;
    menu->Peer().AttachTo(FPeer->Handle());
    FPeer->ApplyClientSize();
}

void TForm::Arrange() { FPeer->Arrange(); }

int TForm::Scaled(int designPixels) const { return MulDiv(designPixels, SystemDpi(), 96); }

TRect TForm::ClientRect() const {
    RECT client;
    GetClientRect(FPeer->Handle(), &client);
    return Bounds(0, 0, client.right, client.bottom);
}

void TForm::SetSize(int width, int height) {
    SetWindowPos(FPeer->Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TForm::Width() const {
    RECT outer;
    GetWindowRect(FPeer->Handle(), &outer);
    return outer.right - outer.left;
}

int TForm::Height() const {
    RECT outer;
    GetWindowRect(FPeer->Handle(), &outer);
    return outer.bottom - outer.top;
}

void TForm::Show() {
    FPeer->PlaceForFirstShowing();
    ShowWindow(FPeer->Handle(), SW_SHOWNORMAL);
}

void TForm::Close() { SendMessageW(FPeer->Handle(), WM_CLOSE, 0, 0); }

void TFormPeer::ApplyClientSize() {
    if (FForm.DesignClientWidth() <= 0 || FForm.DesignClientHeight() <= 0)
        return;
    RECT outer{0, 0, FForm.Scaled(FForm.DesignClientWidth()), FForm.Scaled(FForm.DesignClientHeight())};
    AdjustWindowRectEx(&outer, FormStyle, GetMenu(FHandle) != nullptr, FormExStyle);
    SetWindowPos(FHandle, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormPeer::Arrange() {
    RECT client;
    GetClientRect(FHandle, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int designWidth = FForm.Scaled(FForm.DesignClientWidth());
    const int designHeight = FForm.Scaled(FForm.DesignClientHeight());
    // A bar along the bottom is as high as its font needs, never below its design height; the controls anchored to
    // the bottom keep their design distance above it.
    int barGrowth = 0;
    for (const TForm::TPlacement& placement : FForm.Placements()) {
        if (!placement.Bottom)
            continue;
        const int designBarHeight = FForm.Scaled(placement.Bounds.Height());
        const int barHeight = std::max(designBarHeight, placement.Control->ControlPeer().MinimumHeight());
        barGrowth = std::max(barGrowth, barHeight - designBarHeight);
        MoveWindow(placement.Control->ControlPeer().Handle(), 0, height - barHeight, width, barHeight, TRUE);
    }
    for (const TForm::TPlacement& placement : FForm.Placements()) {
        HWND control = placement.Control->ControlPeer().Handle();
        if (placement.Bottom)
            continue;
        const int left = FForm.Scaled(placement.Bounds.Left);
        const int top = FForm.Scaled(placement.Bounds.Top);
        int boundsWidth = FForm.Scaled(placement.Bounds.Width());
        int boundsHeight = FForm.Scaled(placement.Bounds.Height());
        // The distances to the right and bottom edges are those of the design.
        const int rightGap = designWidth - (left + boundsWidth);
        const int bottomGap = designHeight - (top + boundsHeight) + barGrowth;
        int x = left;
        int y = top;
        if ((placement.Anchors & akRight) && (placement.Anchors & akLeft))
            boundsWidth = std::max(0, width - left - rightGap);
        else if (placement.Anchors & akRight)
            x = width - rightGap - boundsWidth;
        if ((placement.Anchors & akBottom) && (placement.Anchors & akTop))
            boundsHeight = std::max(0, height - top - bottomGap);
        else if (placement.Anchors & akBottom)
            y = height - bottomGap - boundsHeight;
        MoveWindow(control, x, y, boundsWidth, boundsHeight, TRUE);
    }
}

void TFormPeer::PlaceForFirstShowing() {
    if (FShown)
        return;
    FShown = true;
    FClosed = false;
    if (FForm.Position() != poScreenCenter)
        return;
    // Centred by its outer size on the primary screen, never at negative coordinates.
    RECT outer;
    GetWindowRect(FHandle, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(FHandle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormPeer::SetFocusControl(HWND control) { FFocus = control; }

LRESULT CALLBACK TFormPeer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* peer = static_cast<TFormPeer*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
        peer->FHandle = window;
    }
    return GuardedWindowProc(window, message, wParam, lParam, [](HWND handle, UINT msg, WPARAM w, LPARAM l) {
        auto* peer = reinterpret_cast<TFormPeer*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
        return peer ? peer->Dispatch(msg, w, l) : DefWindowProcW(handle, msg, w, l);
    });
}

LRESULT TFormPeer::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (Application && message == Application->Peer().TaskbarCreated() && message != 0) {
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
        return TMemoPeer::EditColors(reinterpret_cast<HDC>(wParam));
    case WM_COMMAND:
        // A menu's command: no control sends it, and it is no accelerator's.
        if (lParam == 0 && HIWORD(wParam) == 0) {
            if (TMenuItem* item = TMenuItemPeer::ItemOfCommand(LOWORD(wParam)))
                item->Click();
            return 0;
        }
        break;
    case WM_MENUCHAR:
        return TMainMenuPeer::MenuChar(static_cast<wchar_t>(LOWORD(wParam)), reinterpret_cast<HMENU>(lParam));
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
    default:
        break;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}
