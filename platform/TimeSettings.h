#pragma once

#include "platform/AnsiString.h"
#include "platform/Clock.h"

#include <functional>
#include <optional>

/// The regional time settings as read from the user's locale; an empty optional could not be read.
struct TRawTimeSettings {
    bool TwelveHour = false;
    bool LeadingZero = false;
    bool MarkerFirst = false;
    std::optional<String> Separator;
    std::optional<String> AmMarker;
    std::optional<String> PmMarker;
    bool operator==(const TRawTimeSettings&) const = default;
};

/// The long time format composed from the settings, fallbacks applied.
struct TLongTimeFormat {
    bool TwelveHour = false;
    bool LeadingZero = false;
    bool MarkerFirst = false;
    String Separator = ":";
    String AmMarker = "am";
    String PmMarker = "pm";
    bool operator==(const TLongTimeFormat&) const = default;
};

/// The settings of the user's locale as the system gives them now (on POSIX, the locale that LC_ALL, LC_TIME and
/// LANG name; on Windows, the user's default locale); a text the code page cannot hold counts as unreadable.
TRawTimeSettings ReadLocaleTimeSettings();
/// The long time format built from the settings alone, with the fallbacks for unreadable values.
TLongTimeFormat ComposeLongTimeFormat(const TRawTimeSettings& settings);
/// The time of day in the long time format: hour, minutes and seconds, and the marker on a 12-hour clock.
String FormatTimeOfDay(const TLongTimeFormat& format, TTimeOfDay time);

/// The long time format in use; read from the locale on first use.
const TLongTimeFormat& LongTimeFormat();
/// Reads the regional settings again, after the system announced a change.
void ReadRegionalSettings();
/// The reader that ReadRegionalSettings asks: ReadLocaleTimeSettings, unless a test put another in its place through
/// a TScopedOverride.
std::function<TRawTimeSettings()>& TimeSettingsReader();
