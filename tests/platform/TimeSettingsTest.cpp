#include "platform/TimeSettings.h"
#include "platform/Clock.h"
#include "tests/support/TimePrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Formatting

struct TFormatCase {
    TRawTimeSettings Settings;
    TTimeOfDay Time;
    const char* Expected;
};

void ExpectFormats(const std::vector<TFormatCase>& cases) {
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Settings) + " at " + testing::PrintToString(c.Time));
        EXPECT_EQ(FormatTimeOfDay(ComposeLongTimeFormat(c.Settings), c.Time), c.Expected);
    }
}

const TRawTimeSettings TwentyFour{.Separator = ":", .AmMarker = "AM", .PmMarker = "PM"};
const TRawTimeSettings TwentyFourZero{.LeadingZero = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"};
const TRawTimeSettings Twelve{.TwelveHour = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"};
const TRawTimeSettings TwelveZero{
    .TwelveHour = true, .LeadingZero = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"};
const TRawTimeSettings TwelveMarkerFirst{
    .TwelveHour = true, .MarkerFirst = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"};

TRawTimeSettings WithSeparator(TRawTimeSettings settings, std::optional<String> separator) {
    settings.Separator = std::move(separator);
    return settings;
}

TRawTimeSettings WithMarkers(TRawTimeSettings settings, std::optional<String> am, std::optional<String> pm) {
    settings.AmMarker = std::move(am);
    settings.PmMarker = std::move(pm);
    return settings;
}

TEST(FormatTimeOfDay, TwentyFourHourClockPadsTheHourOnlyWithLeadingZeroAndShowsNoMarker) {
    ExpectFormats({
        {TwentyFour, {9, 5, 7}, "9:05:07"},
        {TwentyFour, {21, 5, 7}, "21:05:07"},
        {TwentyFour, {0, 0, 0}, "0:00:00"},
        {TwentyFourZero, {9, 5, 7}, "09:05:07"},
        {TwentyFourZero, {0, 5, 7}, "00:05:07"},
        {TwentyFourZero, {23, 59, 59}, "23:59:59"},
    });
}

TEST(FormatTimeOfDay, TwelveHourClockShowsTheDialHourAndTheMarkerOfTheHalfDay) {
    ExpectFormats({
        {Twelve, {9, 5, 7}, "9:05:07 AM"},
        {Twelve, {21, 5, 7}, "9:05:07 PM"},
        {Twelve, {0, 5, 7}, "12:05:07 AM"},
        {Twelve, {12, 5, 7}, "12:05:07 PM"},
        {Twelve, {11, 59, 59}, "11:59:59 AM"},
        {Twelve, {23, 59, 59}, "11:59:59 PM"},
        {TwelveZero, {9, 5, 7}, "09:05:07 AM"},
        {TwelveZero, {13, 0, 0}, "01:00:00 PM"},
        {TwelveZero, {0, 5, 7}, "12:05:07 AM"},
        {TwelveMarkerFirst, {9, 5, 7}, "AM 9:05:07"},
        {TwelveMarkerFirst, {12, 0, 0}, "PM 12:00:00"},
    });
}

TEST(FormatTimeOfDay, SeparatorFallsBackToColonOnlyWhenLongerThanOneByteOrUnreadable) {
    ExpectFormats({
        {WithSeparator(TwentyFour, "."), {9, 5, 7}, "9.05.07"},
        {WithSeparator(TwentyFour, "\xF7"),
         {9, 5, 7},
         "9\xF7"
         "05\xF7"
         "07"},
        {WithSeparator(TwentyFour, ""), {9, 5, 7}, "90507"},
        {WithSeparator(TwentyFourZero, ""), {9, 5, 7}, "090507"},
        {WithSeparator(TwentyFour, "::"), {9, 5, 7}, "9:05:07"},
        {WithSeparator(TwentyFour, " h "), {9, 5, 7}, "9:05:07"},
        {WithSeparator(TwentyFour, std::nullopt), {9, 5, 7}, "9:05:07"},
    });
}

TEST(FormatTimeOfDay, MarkersFallBackToLowerCaseOnlyWhenUnreadable) {
    ExpectFormats({
        {WithMarkers(Twelve, "", ""), {9, 5, 7}, "9:05:07 "},
        {WithMarkers(TwelveMarkerFirst, "", ""), {21, 5, 7}, " 9:05:07"},
        {WithMarkers(Twelve, std::nullopt, std::nullopt), {9, 5, 7}, "9:05:07 am"},
        {WithMarkers(Twelve, std::nullopt, std::nullopt), {21, 5, 7}, "9:05:07 pm"},
        {WithMarkers(TwelveMarkerFirst, "\xE4\xEF", std::nullopt), {9, 5, 7}, "\xE4\xEF 9:05:07"},
        {WithMarkers(TwelveMarkerFirst, "\xE4\xEF", std::nullopt), {21, 5, 7}, "pm 9:05:07"},
    });
}

// ---------------------------------------------------------------------------------------------
// Clock

TTimeOfDay LocalTimeNow() {
#ifdef _WIN32
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond};
#else
    tzset();
    // The clock's own source: time() reads a coarser clock that can still be a second behind it.
    timespec moment{};
    clock_gettime(CLOCK_REALTIME, &moment);
    tm parts{};
    localtime_r(&moment.tv_sec, &parts);
    return {parts.tm_hour, parts.tm_min, parts.tm_sec};
#endif
}

TEST(Clock, ReplacementClockAnswersUntilRemoved) {
    {
        TScopedOverride clock(ClockInUse(), [] { return TTimeOfDay{1, 2, 3}; });
        EXPECT_EQ(LocalTimeOfDay(), (TTimeOfDay{1, 2, 3}));
    }

    const TTimeOfDay before = LocalTimeNow();
    const TTimeOfDay now = LocalTimeOfDay();
    const TTimeOfDay after = LocalTimeNow();
    // A second may tick between the readings; the clock must agree with one side of it.
    EXPECT_TRUE(now == before || now == after)
        << testing::PrintToString(now) << " is outside " << testing::PrintToString(before) << " .. "
        << testing::PrintToString(after);
}

// ---------------------------------------------------------------------------------------------
// Regional settings in use

class TInjectedSettingsTest : public testing::Test {
protected:
    TScopedOverride<std::function<TRawTimeSettings()>> FReader{TimeSettingsReader()};
};

TEST_F(TInjectedSettingsTest, FallbacksApplyToWhatTheReaderReturns) {
    const struct {
        TRawTimeSettings Read;
        TLongTimeFormat Expected;
    } cases[] = {
        {{}, {.Separator = ":", .AmMarker = "am", .PmMarker = "pm"}},
        {{.TwelveHour = true,
          .LeadingZero = true,
          .MarkerFirst = true,
          .Separator = "::",
          .AmMarker = "",
          .PmMarker = std::nullopt},
         {.TwelveHour = true,
          .LeadingZero = true,
          .MarkerFirst = true,
          .Separator = ":",
          .AmMarker = "",
          .PmMarker = "pm"}},
        {{.TwelveHour = true, .Separator = "", .AmMarker = std::nullopt, .PmMarker = ""},
         {.TwelveHour = true, .Separator = "", .AmMarker = "am", .PmMarker = ""}},
        {{.Separator = ".", .AmMarker = "AM", .PmMarker = "PM"},
         {.Separator = ".", .AmMarker = "AM", .PmMarker = "PM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Read));
        TimeSettingsReader() = [&] { return c.Read; };
        ReadRegionalSettings();
        EXPECT_EQ(LongTimeFormat(), c.Expected);
    }
}

TEST_F(TInjectedSettingsTest, FormatChangesOnlyWhenTheSettingsAreReadAgain) {
    TRawTimeSettings current = TwentyFourZero;
    TimeSettingsReader() = [&] { return current; };
    ReadRegionalSettings();
    ASSERT_EQ(FormatTimeOfDay(LongTimeFormat(), {21, 5, 7}), "21:05:07");

    current = TwelveMarkerFirst;
    EXPECT_EQ(FormatTimeOfDay(LongTimeFormat(), {21, 5, 7}), "21:05:07");
    ReadRegionalSettings();
    EXPECT_EQ(FormatTimeOfDay(LongTimeFormat(), {21, 5, 7}), "PM 9:05:07");
}

} // namespace
