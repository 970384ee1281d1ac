#include "platform/TimeSettings.h"
#include "tests/support/TimePrinters.h"
#include "tests/support/win32/ProcessLang.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <windows.h>

namespace {

// Wine takes the user's locale from LANG when the process starts, so each run of this test names its locale
// there; the locales with no Windows-1251 text for a marker show the fallback.
struct TUserLocaleCase {
    const char* Lang;
    TRawTimeSettings Expected;
    TTimeOfDay Time;
    const char* Formatted;
};

const TUserLocaleCase UserLocaleCases[] = {
    // No locale named: the system's default, English (United States).
    {"C.UTF-8", {.TwelveHour = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"}, {21, 5, 7}, "9:05:07 PM"},
    {"en_US.UTF-8",
     {.TwelveHour = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"},
     {0, 5, 7},
     "12:05:07 AM"},
    {"ru_RU.UTF-8", {.LeadingZero = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"}, {9, 5, 7}, "09:05:07"},
    {"fi_FI.UTF-8", {.Separator = ".", .AmMarker = "ap.", .PmMarker = "ip."}, {9, 5, 7}, "9.05.07"},
    {"ko_KR.UTF-8",
     {.TwelveHour = true, .MarkerFirst = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"},
     {21, 5, 7},
     "PM 9:05:07"},
    // Arabic markers are outside the code page: unreadable, so "am" and "pm" stand in.
    {"ar_SA.UTF-8",
     {.TwelveHour = true, .Separator = ":", .AmMarker = std::nullopt, .PmMarker = std::nullopt},
     {21, 5, 7},
     "9:05:07 pm"},
    {"zh_CN.UTF-8",
     {.LeadingZero = true, .Separator = ":", .AmMarker = std::nullopt, .PmMarker = std::nullopt},
     {9, 5, 7},
     "09:05:07"},
};

TEST(UserLocale, SettingsComeFromTheUserLocaleThatLangNames) {
    const std::string lang = LangOfThisProcess();
    const TUserLocaleCase* row = nullptr;
    for (const TUserLocaleCase& c : UserLocaleCases)
        if (lang == c.Lang)
            row = &c;
    ASSERT_NE(row, nullptr) << "no row for LANG=" << lang;
    const TRawTimeSettings settings = ReadLocaleTimeSettings();
    EXPECT_EQ(settings, row->Expected);
    EXPECT_EQ(FormatTimeOfDay(ComposeLongTimeFormat(settings), row->Time), row->Formatted);
}

} // namespace
