#include "platform/Clock.h"
#include "platform/TimeSettings.h"
#include "platform/posix/PosixTime.h"
#include "tests/support/Locales.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimePrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <locale.h>
#include <time.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Clock

TEST(Clock, MomentKeepsItsWholeSecondInTheLocalZone) {
    TVariableRestorer zone("TZ");
    const time_t nineFiveSeven = 9 * 3600 + 5 * 60 + 7;
    const struct {
        const char* Zone;
        timespec Moment;
        TTimeOfDay Expected;
    } cases[] = {
        {"UTC0", {nineFiveSeven, 0}, {9, 5, 7}},
        {"UTC0", {nineFiveSeven, 999'999'999}, {9, 5, 7}},
        {"UTC0", {nineFiveSeven, 500'000'000}, {9, 5, 7}},
        {"UTC0", {86'399, 999'999'999}, {23, 59, 59}},
        {"EAST-3", {nineFiveSeven, 999'999'999}, {12, 5, 7}},
        {"WEST10", {nineFiveSeven, 0}, {23, 5, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Zone) + " " + std::to_string(c.Moment.tv_sec) + "." +
                     std::to_string(c.Moment.tv_nsec));
        zone.Set(c.Zone);
        EXPECT_EQ(TimeOfDayFromTimespec(c.Moment), c.Expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Scanning time patterns

struct TScanCase {
    const char* Pattern;
    const char* TwelveHourPattern;
    bool TwelveHour;
    bool LeadingZero;
    bool MarkerFirst;
    std::optional<String> Separator;
};

void ExpectScans(const std::vector<TScanCase>& cases) {
    for (const TScanCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Pattern + "\" with %r as \"" + c.TwelveHourPattern + "\"");
        const TRawTimeSettings expected{.TwelveHour = c.TwelveHour,
                                        .LeadingZero = c.LeadingZero,
                                        .MarkerFirst = c.MarkerFirst,
                                        .Separator = c.Separator,
                                        .AmMarker = "AM",
                                        .PmMarker = "PM"};
        EXPECT_EQ(ScanTimePattern(c.Pattern, c.TwelveHourPattern, "AM", "PM"), expected);
    }
}

TEST(ScanTimePattern, HourConversionDecidesTheClockAndTheLeadingZero) {
    ExpectScans({
        {"%H:%M:%S", "", false, true, false, ":"},
        {"%I:%M:%S %p", "", true, true, false, ":"},
        {"%k:%M:%S", "", false, false, false, ":"},
        {"%l.%M.%S", "", true, false, false, "."},
        {"%-H:%M:%S", "", false, false, false, ":"},
        {"%_I:%M:%S", "", true, false, false, ":"},
        {"%0k:%M:%S", "", false, true, false, ":"},
        {"%0l:%M", "", true, true, false, ":"},
        {"%10k:%M", "", false, false, false, ":"},
        {"%OH:%OM:%OS", "", false, true, false, ":"},
        {"%EI:%M %p", "", true, true, false, ":"},
        {"%M:%S", "", false, false, false, std::nullopt},
        {"", "", false, false, false, std::nullopt},
    });
}

TEST(ScanTimePattern, SeparatorIsTheLiteralTextBetweenHourAndMinutes) {
    ExpectScans({
        {"%Hh%Mm%S", "", false, true, false, "h"},
        {"%H h %M", "", false, true, false, " h "},
        {"%H%M%S", "", false, true, false, ""},
        {"%H%%%M", "", false, true, false, "%"},
        {"%H:%S:%M", "", false, true, false, std::nullopt},
        {"%H:%S", "", false, true, false, std::nullopt},
        {"%M:%H", "", false, true, false, std::nullopt},
    });
}

TEST(ScanTimePattern, MarkerStandsFirstOnlyWhenItPrecedesTheHour) {
    ExpectScans({
        {"%p %I:%M:%S", "", true, true, true, ":"},
        {"%P %l:%M", "", true, false, true, ":"},
        {"%I:%M:%S %p", "", true, true, false, ":"},
        {"%p", "", false, false, false, std::nullopt},
    });
}

TEST(ScanTimePattern, ShorthandsAreExpandedBeforeScanning) {
    ExpectScans({
        {"%T", "", false, true, false, ":"},
        {"%R", "", false, true, false, ":"},
        {"%r", "%I:%M:%S %p", true, true, false, ":"},
        {"%r", "%p %l.%M.%S", true, false, true, "."},
        {"%r", "", false, false, false, std::nullopt},
        {"%r", "%r", false, false, false, std::nullopt},
    });
}

TEST(ScanTimePattern, MarkersPassThroughUnchanged) {
    const TRawTimeSettings settings = ScanTimePattern("%H:%M", "", "", std::nullopt);
    EXPECT_EQ(settings.AmMarker, String(""));
    EXPECT_EQ(settings.PmMarker, std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Locale text

TEST(LocaleTextToAnsi, ConvertsFromTheCodesetAndMarksWhatCannotBeShown) {
    const struct {
        const char* Text;
        const char* Codeset;
        const char* Expected;
    } cases[] = {
        {"a.m.", "UTF-8", "a.m."},
        {"\xD1\x87", "UTF-8", "\xF7"},                 // Cyrillic che
        {"\xE2\x82\xAC\xD0\x81", "UTF-8", "\x88\xA8"}, // euro sign, Cyrillic capital io
        {"\xE2\x9C\x93x", "UTF-8", "?x"},              // check mark, absent from the code page
        {"a\xFF"
         "b",
         "UTF-8", "a?b"},
        {"a\xD1", "UTF-8", "a?"},
        {"\xC4\xD0", "KOI8-R", "\xE4\xEF"},
        {"ab\xC3\xA9", "NO-SUCH-CODESET", "ab??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Text)) + " in " + c.Codeset);
        EXPECT_EQ(LocaleTextToAnsi(c.Text, c.Codeset), c.Expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Real locales

const TRawTimeSettings CSettings{.LeadingZero = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"};
const TRawTimeSettings EnUsSettings{
    .TwelveHour = true, .LeadingZero = true, .Separator = ":", .AmMarker = "AM", .PmMarker = "PM"};
const TRawTimeSettings RuRuSettings{.LeadingZero = true, .Separator = ":", .AmMarker = "", .PmMarker = ""};

// The locales the tests read, with LOCPATH pointing at them. glibc ignores its installed locale
// archive while LOCPATH is set, so all of them are built for the tests, whether or not the
// machine has some installed already. xx_XX, whose source is beside this file, is a locale in
// KOI8-R.
class TLocaleSettingsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Locales = std::make_unique<TTestLocales>(std::vector<TLocaleBuild>{
            {"en_US", "UTF-8", "en_US.UTF-8"},
            {"ru_RU", "UTF-8", "ru_RU.UTF-8"},
            {"zh_CN", "UTF-8", "zh_CN.UTF-8"},
            {"ja_JP", "UTF-8", "ja_JP.UTF-8"},
            {PLOMRIK_KOI8_LOCALE_SOURCE, "KOI8-R", "xx_XX.KOI8-R"},
        });
    }

    static void TearDownTestSuite() { Locales.reset(); }

    void SetUp() override { ASSERT_TRUE(Locales->Problem().empty()) << Locales->Problem(); }

    static inline std::unique_ptr<TTestLocales> Locales;

    TVariableRestorer FLcAll{"LC_ALL"};
    TVariableRestorer FLcTime{"LC_TIME"};
    TVariableRestorer FLang{"LANG"};
};

TEST_F(TLocaleSettingsTest, SettingsComeFromTheLocaleInLcAllOrFromCWhenItIsMissing) {
    const struct {
        const char* Locale;
        TRawTimeSettings Expected;
        TTimeOfDay Time;
        const char* Formatted;
    } cases[] = {
        {"C", CSettings, {9, 5, 7}, "09:05:07"},
        {"en_US.UTF-8", EnUsSettings, {9, 5, 7}, "09:05:07 AM"},
        {"ru_RU.UTF-8", RuRuSettings, {9, 5, 7}, "09:05:07"},
        {"xx_XX.KOI8-R",
         {.TwelveHour = true, .MarkerFirst = true, .Separator = "\xF7", .AmMarker = "\xE4\xEF", .PmMarker = "\xEF\xEF"},
         {21, 5, 7},
         "\xEF\xEF 9\xF7"
         "05\xF7"
         "07"},
        // The hour sign between hours and minutes and the markers are outside the code page: unreadable, so ":"
        // and "am" and "pm" stand in.
        {"zh_CN.UTF-8", {.LeadingZero = true, .Separator = {}, .AmMarker = {}, .PmMarker = {}}, {9, 5, 7}, "09:05:07"},
        {"ja_JP.UTF-8", {.LeadingZero = true, .Separator = {}, .AmMarker = {}, .PmMarker = {}}, {9, 5, 7}, "09:05:07"},
        {"no_SUCH.UTF-8", CSettings, {9, 5, 7}, "09:05:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale);
        FLcAll.Set(c.Locale);
        const TRawTimeSettings settings = ReadLocaleTimeSettings();
        EXPECT_EQ(settings, c.Expected);
        EXPECT_EQ(FormatTimeOfDay(ComposeLongTimeFormat(settings), c.Time), c.Formatted);
    }
}

TEST_F(TLocaleSettingsTest, EachReadFollowsLcAllThenLcTimeThenLang) {
    const char* const en = "en_US.UTF-8";
    const char* const ru = "ru_RU.UTF-8";
    const struct {
        const char* LcAll;
        const char* LcTime;
        const char* Lang;
        const TRawTimeSettings& Expected;
    } cases[] = {
        {nullptr, nullptr, en, EnUsSettings}, {nullptr, ru, en, RuRuSettings},        {nullptr, en, ru, EnUsSettings},
        {ru, en, en, RuRuSettings},           {nullptr, nullptr, nullptr, CSettings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.LcAll ? c.LcAll : "") + " LC_TIME=" + (c.LcTime ? c.LcTime : "") +
                     " LANG=" + (c.Lang ? c.Lang : ""));
        FLcAll.Set(c.LcAll);
        FLcTime.Set(c.LcTime);
        FLang.Set(c.Lang);
        EXPECT_EQ(ReadLocaleTimeSettings(), c.Expected);
    }
}

TEST_F(TLocaleSettingsTest, RegionalSettingsFollowTheLocaleOnceTheTestReaderIsRemoved) {
    FLcAll.Set("en_US.UTF-8");
    {
        TScopedOverride reader(TimeSettingsReader(), [] { return CSettings; });
        ReadRegionalSettings();
        ASSERT_EQ(FormatTimeOfDay(LongTimeFormat(), {9, 5, 7}), "09:05:07");
    }
    ReadRegionalSettings();
    EXPECT_EQ(FormatTimeOfDay(LongTimeFormat(), {9, 5, 7}), "09:05:07 AM");

    FLcAll.Set("ru_RU.UTF-8");
    ReadRegionalSettings();
    EXPECT_EQ(FormatTimeOfDay(LongTimeFormat(), {9, 5, 7}), "09:05:07");
}

} // namespace
