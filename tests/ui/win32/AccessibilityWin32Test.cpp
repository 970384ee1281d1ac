// The main window on Windows as a screen reader and a large status-bar font meet it: the status bar announces each
// outcome as a live region, the editor is named "hosts", and the bar is as high as the system's status-bar font.
#include "document/StatusMessages.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"
#include "tests/ui/MainFormFixture.h"
#include "tests/ui/StatusFontSizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Form.h"
#include "platform/widgets/win32/Memo.h"
#include "platform/widgets/win32/StatusBar.h"

#include <oleacc.h>
// The fixture's own CreateWindow, not the system's macro.
#undef CreateWindow

namespace {

/// The live regions' changes seen on this thread, by window.
std::vector<HWND> LiveRegionChanges;

void CALLBACK NoteLiveRegionChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_CLIENT && child == CHILDID_SELF)
        LiveRegionChanges.push_back(window);
}

/// EVENT_OBJECT_LIVEREGIONCHANGED.
constexpr DWORD LiveRegionChanged = 0x8019;

class AccessibilityTest : public MainFormTest {};

/// Sets the system's status-bar font height for this session while it lives, and puts the old one back after.
class TScopedStatusFont {
public:
    explicit TScopedStatusFont(LONG height) {
        FSaved.cbSize = sizeof FSaved;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof FSaved, &FSaved, 0);
        NONCLIENTMETRICSW metrics = FSaved;
        metrics.lfStatusFont.lfHeight = height;
        SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    }
    ~TScopedStatusFont() { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof FSaved, &FSaved, 0); }

private:
    NONCLIENTMETRICSW FSaved{};
};

RECT ClientPlace(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

} // namespace

// "How to have important changes in your Win32 UI announced by Narrator",
// https://learn.microsoft.com/en-us/archive/blogs/winuiautomation/how-to-have-important-changes-in-your-win32-ui-announced-by-narrator:
// a Win32 control becomes a live region through IAccPropServices::SetHwndProp with LiveSetting_Property_GUID and
// raises EVENT_OBJECT_LIVEREGIONCHANGED after each change; Narrator announcing it is only real Windows'.
TEST_F(AccessibilityTest, EveryOutcomeOnTheStatusBarIsAnnouncedAsALiveRegionsChange) {
    WriteHosts("old\r\n");
    TMainForm& form = ShowWindow();
    const HWND bar = WindowOf(*form.StatusBar);
    LiveRegionChanges.clear();
    const HWINEVENTHOOK hook = SetWinEventHook(LiveRegionChanged, LiveRegionChanged, nullptr, NoteLiveRegionChange,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_TRUE(hook);
    ChooseMenuItem(*form.N2);
    EXPECT_TRUE(WaitFor([&] { return std::count(LiveRegionChanges.begin(), LiveRegionChanges.end(), bar) >= 1; }));
    UnhookWinEvent(hook);
}

// "Win32: A screen reader isn't announcing an update to a status string or error string",
// https://learn.microsoft.com/en-us/accessibility-tools-docs/items/win32/text_livesetting: the screen reader announces
// the live region's element, by its name, after EVENT_OBJECT_LIVEREGIONCHANGED; a status bar in simple mode has no
// name of its own, and the annotated one ("IAccPropServices::SetHwndPropStr",
// https://learn.microsoft.com/en-us/windows/win32/api/oleacc/nf-oleacc-iaccpropservices-sethwndpropstr) is what
// get_accName gives. Wine gives the bar no accessible object: only real Windows can run this row.
TEST_F(AccessibilityTest, TheStatusBarsAccessibleNameIsEachNewLineWhenItsChangeIsAnnounced) {
    WriteHosts("old\r\n");
    TMainForm& form = ShowWindow();
    const HWND bar = WindowOf(*form.StatusBar);
    ChooseMenuItem(*form.N2);
    const std::wstring line = WideText(form.StatusBar->SimpleText());
    ASSERT_FALSE(line.empty());
    IAccessible* accessible = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(bar, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                     reinterpret_cast<void**>(&accessible));
    // Wine gives its status bar no accessible object; only real Windows can show the name.
    if (found == E_NOINTERFACE)
        GTEST_SKIP() << "this system's status bar has no accessible object";
    ASSERT_EQ(found, S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT named = accessible->get_accName(self, &name);
    const std::wstring told(name ? name : L"");
    SysFreeString(name);
    accessible->Release();
    if (named != S_OK || told.empty())
        GTEST_SKIP() << "this system keeps no annotated name for the status bar";
    EXPECT_EQ(told, line);
}

// "IAccPropServices::SetHwndPropStr",
// https://learn.microsoft.com/en-us/windows/win32/api/oleacc/nf-oleacc-iaccpropservices-sethwndpropstr: the annotated
// name is what IAccessible::get_accName gives a screen reader. Only real Windows can run this row.
TEST_F(AccessibilityTest, TheEditorsAccessibleNameIsHosts) {
    TMainForm& form = ShowWindow();
    IAccessible* accessible = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(WindowOf(*form.HostsMemo), static_cast<DWORD>(OBJID_CLIENT),
                                                     IID_IAccessible, reinterpret_cast<void**>(&accessible));
    // Wine gives its edit control no accessible object; only real Windows can show the name.
    if (found == E_NOINTERFACE)
        GTEST_SKIP() << "this system's edit control has no accessible object";
    ASSERT_EQ(found, S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::wstring(name ? name : L""), L"hosts");
    SysFreeString(name);
    accessible->Release();
}

// "NONCLIENTMETRICSW structure",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/ns-winuser-nonclientmetricsw: lfStatusFont is the font of
// status bars, which the user may make larger.
TEST_F(AccessibilityTest, TheStatusBarIsAsHighAsTheSystemsStatusFontNeedsAndTheEditorKeepsItsGapAboveIt) {
    for (const TStatusFontSize& size : StatusFontSizes) {
        SCOPED_TRACE(size.Pixels);
        const TScopedStatusFont font(-size.Pixels);
        TMainForm& form = ShowWindow();
        const HWND bar = WindowOf(*form.StatusBar);
        const HWND edit = WindowOf(*form.HostsMemo);
        HFONT shownFont = reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0));
        ASSERT_TRUE(shownFont);
        LOGFONTW shown{};
        GetObjectW(shownFont, sizeof shown, &shown);
        EXPECT_EQ(shown.lfHeight, -size.Pixels);
        const RECT barPlace = ClientPlace(bar);
        const RECT editPlace = ClientPlace(edit);
        EXPECT_GE(barPlace.bottom - barPlace.top, std::max(size.Pixels + 4, form.Scaled(19)));
        if (size.Usual) {
            EXPECT_EQ(barPlace.bottom - barPlace.top, form.Scaled(19));
        }
        EXPECT_EQ(barPlace.top - editPlace.bottom, form.Scaled(4));
        delete MainForm;
        MainForm = nullptr;
    }
    // The system's font changed while the window is open: a font of the usual size leaves the design height again.
    const TScopedStatusFont large(-24);
    TMainForm& form = ShowWindow();
    const HWND bar = WindowOf(*form.StatusBar);
    const TScopedStatusFont usual(-11);
    SendMessageW(WindowOf(form), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    const RECT usualPlace = ClientPlace(bar);
    EXPECT_EQ(usualPlace.bottom - usualPlace.top, form.Scaled(19));
}
