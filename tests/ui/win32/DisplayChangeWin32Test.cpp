// The main window on Windows follows the system's changes of colours and of scale while it runs.
#include "platform/widgets/Form.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Form.h"
#include "platform/widgets/win32/Windows.h"
// The fixture's own CreateWindow, not the system's macro.
#undef CreateWindow

namespace {

/// The messages of one kind that a window received, counted by a window procedure put before its own.
class TMessageCounter {
public:
    TMessageCounter(HWND window, UINT message) : FWindow(window) {
        Message = message;
        Count = 0;
        Original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMessageCounter::Counting)));
    }
    ~TMessageCounter() { SetWindowLongPtrW(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Original)); }
    TMessageCounter(const TMessageCounter&) = delete;
    TMessageCounter& operator=(const TMessageCounter&) = delete;

    static inline UINT Message = 0;
    static inline int Count = 0;

private:
    static LRESULT CALLBACK Counting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == Message)
            ++Count;
        return CallWindowProcW(Original, window, message, wParam, lParam);
    }

    static inline WNDPROC Original = nullptr;
    HWND FWindow;
};

/// The height of the font that a window draws its text in, as its LOGFONT gives it.
LONG FontHeight(HWND window) {
    LOGFONTW font{};
    auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    return handle && GetObjectW(handle, sizeof font, &font) ? font.lfHeight : 0;
}

/// The window's place in the client area of its parent.
RECT PlaceInParent(HWND window) {
    RECT bounds;
    GetWindowRect(window, &bounds);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

} // namespace

// "WM_SYSCOLORCHANGE message", https://learn.microsoft.com/en-us/windows/win32/gdi/wm-syscolorchange: "Top level
// windows that use common controls must forward the WM_SYSCOLORCHANGE message to the controls".
TEST_F(MainFormTest, AChangeOfTheSystemsColoursReachesTheStatusBar) {
    TMainForm& form = ShowWindow();
    TMessageCounter counter(WindowOf(*form.StatusBar), WM_SYSCOLORCHANGE);
    SendMessageW(WindowOf(form), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(TMessageCounter::Count, 1);
}

// "WM_DPICHANGED message", https://learn.microsoft.com/en-us/windows/win32/hidpi/wm-dpichanged: a window aware of each
// monitor's scale takes the suggested rectangle and scales its contents. Windows sends it when the window moves to a
// monitor of another scale; here it is sent with twice the scale.
TEST_F(MainFormTest, AChangeOfScaleTakesTheSuggestedPlaceAndScalesTheFontsAndTheLayout) {
    TMainForm& form = ShowWindow();
    const HWND window = WindowOf(form);
    const HWND edit = WindowOf(*form.HostsMemo);
    const HWND bar = WindowOf(*form.StatusBar);
    const int dpi = SystemDpi();
    const int doubled = 2 * dpi;
    const LONG barFont = FontHeight(bar);
    RECT outer;
    GetWindowRect(window, &outer);
    // A rectangle that the screen holds, as the system suggests one on the monitor that the window moved to.
    RECT suggested{10, 10, 10 + (outer.right - outer.left) * 3 / 2, 10 + (outer.bottom - outer.top) * 3 / 2};
    ASSERT_LE(suggested.right, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_LE(suggested.bottom, GetSystemMetrics(SM_CYSCREEN));
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(doubled, doubled), reinterpret_cast<LPARAM>(&suggested));
    RECT now;
    GetWindowRect(window, &now);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    // The editor's 8 points and the status font at the new scale.
    EXPECT_EQ(FontHeight(edit), -MulDiv(8, doubled, 72));
    EXPECT_EQ(FontHeight(bar), MulDiv(barFont, doubled, dpi));
    EXPECT_EQ(form.Scaled(96), doubled);
    // The 4 design pixels between the editor and the bar, at the new scale.
    const RECT editBounds = PlaceInParent(edit);
    const RECT barBounds = PlaceInParent(bar);
    EXPECT_EQ(barBounds.top - editBounds.bottom, MulDiv(4, doubled, 96));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(barBounds.bottom, client.bottom);
}

// "GetGuiResources function (winuser.h)",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-getguiresources: the count of the process's
// GDI objects. The form's font governs no control here, so setting it makes none; Wine counts no GDI objects.
TEST(FormFontTest, TheFormsFontMakesNoFontThatNoControlTakes) {
    TForm form(nullptr);
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (before == 0)
        GTEST_SKIP() << "the system counts no GDI objects (Wine); only Windows can tell";
    form.SetFont({"MS Sans Serif", 11, clWindowText});
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}
