#include "platform/widgets/win32/Controls.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/win32/Form.h"
#include "platform/widgets/win32/Memo.h"

const wchar_t* const FormClassName = L"TPlomrikForm";

namespace {

const wchar_t* const HostClassName = L"TPlomrikControlHost";

LRESULT HostBody(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (HWND child = GetWindow(window, GW_CHILD)) {
            RECT client;
            GetClientRect(window, &client);
            MoveWindow(child, 0, 0, client.right, client.bottom, TRUE);
        }
        return 0;
    case WM_SETFOCUS:
        if (HWND child = GetWindow(window, GW_CHILD))
            SetFocus(child);
        return 0;
    case WM_CTLCOLOREDIT:
        return EditColors(reinterpret_cast<HDC>(wParam));
    case WM_CLOSE:
        ShowWindow(window, SW_HIDE);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return GuardedWindowProc(window, message, wParam, lParam, HostBody);
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

} // namespace

void RegisterWindowClasses() {
    static const bool registered = [] {
        WNDCLASSEXW form{};
        form.cbSize = sizeof(form);
        form.style = CS_HREDRAW | CS_VREDRAW;
        form.lpfnWndProc = FormWindowProc;
        form.hInstance = Instance();
        // The program's main icon, from its resources; the system's when a program has none (the tests).
        form.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
        if (!form.hIcon)
            form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.lpszClassName = FormClassName;
        RegisterClassExW(&form);
        WNDCLASSEXW host = form;
        host.lpfnWndProc = HostProc;
        host.lpszClassName = HostClassName;
        host.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        RegisterClassExW(&host);
        return true;
    }();
    (void)registered;
}

HWND ParentWindowFor(TComponent* owner) {
    if (auto* form = dynamic_cast<TForm*>(owner))
        return WindowOf(*form);
    RegisterWindowClasses();
    return CreateWindowExW(0, HostClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                           400, 300, nullptr, nullptr, Instance(), nullptr);
}

void FillHostWindow(HWND control) {
    HWND parent = GetParent(control);
    wchar_t name[64] = {};
    GetClassNameW(parent, name, 64);
    if (std::wstring_view(name) != HostClassName)
        return;
    RECT client;
    GetClientRect(parent, &client);
    MoveWindow(control, 0, 0, client.right, client.bottom, TRUE);
}

HWND WindowOf(const TControl& control) { return static_cast<HWND>(control.Handle()); }

void TControl::SetFocus() {
    HWND handle = WindowOf(*this);
    if (auto* form = dynamic_cast<TForm*>(Owner()))
        SetFocusControl(*form, handle);
    ::SetFocus(handle);
}

bool TControl::Focused() const { return GetFocus() == WindowOf(*this); }

TRect TControl::BoundsRect() const {
    HWND handle = WindowOf(*this);
    RECT bounds;
    GetWindowRect(handle, &bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(handle), reinterpret_cast<POINT*>(&bounds), 2);
    return {bounds.left, bounds.top, bounds.right, bounds.bottom};
}
