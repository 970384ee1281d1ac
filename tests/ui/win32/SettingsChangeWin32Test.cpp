// The status line's time format on Windows follows the regional settings as the system announces their change.
#include "document/StatusMessages.h"
#include "platform/TimeSettings.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/widgets/win32/Form.h"
// The fixture's own CreateWindow, not the system's macro.
#undef CreateWindow

namespace {

/// The settings of a 24-hour clock with leading zeros, and of a 12-hour one with its markers.
TRawTimeSettings TwentyFourHour() { return {false, true, false, String(":"), String("AM"), String("PM")}; }
TRawTimeSettings TwelveHour() { return {true, false, false, String("."), String("AM"), String("PM")}; }

class SettingsChangeTest : public MainFormTest {
protected:
    void SetUp() override { ReadRegionalSettings(); }

    /// Reads the settings again as it goes, after FReader, declared below it, has put the reader back: the tests
    /// after this one find the format of the system's settings.
    struct TReadAgain {
        ~TReadAgain() { ReadRegionalSettings(); }
    } FReadAgain;
    TScopedOverride<std::function<TRawTimeSettings()>> FReader{TimeSettingsReader(), [this] { return Settings; }};
    TRawTimeSettings Settings = TwentyFourHour();
};

} // namespace

TEST_F(SettingsChangeTest, TheNextStatusLineTakesTheFormatThatTheSystemAnnouncedOrTheNewTaskbarFinds) {
    struct TCase {
        const char* Name;
        std::function<void(HWND)> Announce;
    } cases[] = {
        {"a change of the settings",
         [](HWND window) { SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl")); }},
        {"a taskbar made anew",
         [](HWND window) { SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Settings = TwentyFourHour();
        ReadRegionalSettings();
        TMainForm& form = CreateWindow();
        EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07] " + MsgOpenFailed());

        // Read only when announced: the line shown stays, and the next one takes the new format.
        Settings = TwelveHour();
        ShowStatus(MsgFileOpened());
        EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07] " + MsgFileOpened());
        c.Announce(WindowOf(form));
        EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07] " + MsgFileOpened());
        ShowStatus(MsgFileOpened());
        EXPECT_EQ(form.StatusBar->SimpleText(), "[9.05.07 AM] " + MsgFileOpened());
        delete MainForm;
        MainForm = nullptr;
    }
}
