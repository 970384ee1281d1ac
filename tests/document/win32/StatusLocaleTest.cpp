#include "document/StatusMessages.h"
#include "tests/document/FakeViews.h"
#include "tests/support/win32/ProcessLang.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

// Each run names its user locale in LANG, which Wine takes at the start of the process; the time format of that
// locale, as the system gives it, is what the status line must show.
TEST(StatusLocale, TimeFormatOfTheUserLocaleReachesTheStatusLine) {
    const struct {
        const char* Lang;
        const char* Expected;
    } cases[] = {
        {"C.UTF-8", "[9:05:07 PM] "},
        {"ru_RU.UTF-8", "[21:05:07] "},
        {"ko_KR.UTF-8", "[PM 9:05:07] "},
        {"fi_FI.UTF-8", "[21.05.07] "},
    };
    const std::string lang = LangOfThisProcess();
    const char* expected = nullptr;
    for (const auto& c : cases)
        if (lang == c.Lang)
            expected = c.Expected;
    ASSERT_NE(expected, nullptr) << "no row for LANG=" << lang;

    TFakeViews views;
    // The views fix a format of their own; the locale's is put back in its place.
    TScopedOverride reader(TimeSettingsReader(), ReadLocaleTimeSettings);
    ReadRegionalSettings();
    TScopedOverride clock(ClockInUse(), [] { return TTimeOfDay{21, 5, 7}; });
    ShowStatus(MsgFileOpened());
    EXPECT_EQ(views.Status.Text, expected + MsgFileOpened());
}

} // namespace
