#include "platform/widgets/win32/Windows.h"

#include "platform/CodePage.h"
#include "platform/widgets/Application.h"

String AnsiFromWide(std::wstring_view text) {
    return Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

LRESULT GuardedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT (*body)(HWND, UINT, WPARAM, LPARAM)) {
    // No exception may unwind through the system's frames of the message dispatch.
    try {
        return body(window, message, wParam, lParam);
    } catch (...) {
        if (Application)
            Application->HandleException(std::current_exception());
        return 0;
    }
}

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<TGetDpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}
