#include "platform/TimeSettings.h"

#include <string>
#include <utility>

TLongTimeFormat ComposeLongTimeFormat(const TRawTimeSettings& settings) {
    TLongTimeFormat format;
    format.TwelveHour = settings.TwelveHour;
    format.LeadingZero = settings.LeadingZero;
    format.MarkerFirst = settings.MarkerFirst;
    if (settings.Separator && settings.Separator->size() <= 1)
        format.Separator = *settings.Separator;
    format.AmMarker = settings.AmMarker.value_or("am");
    format.PmMarker = settings.PmMarker.value_or("pm");
    return format;
}

String FormatTimeOfDay(const TLongTimeFormat& format, TTimeOfDay time) {
    const auto twoDigits = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    int hour = time.Hour;
    if (format.TwelveHour) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    String text = format.LeadingZero ? twoDigits(hour) : std::to_string(hour);
    text += format.Separator + twoDigits(time.Minute) + format.Separator + twoDigits(time.Second);
    if (!format.TwelveHour)
        return text;
    const String& marker = time.Hour < 12 ? format.AmMarker : format.PmMarker;
    return format.MarkerFirst ? marker + " " + text : text + " " + marker;
}

std::function<TRawTimeSettings()>& TimeSettingsReader() {
    static std::function<TRawTimeSettings()> reader = ReadLocaleTimeSettings;
    return reader;
}

namespace {

std::optional<TLongTimeFormat>& FormatInUse() {
    static std::optional<TLongTimeFormat> format;
    return format;
}

} // namespace

const TLongTimeFormat& LongTimeFormat() {
    if (!FormatInUse())
        ReadRegionalSettings();
    return *FormatInUse();
}

void ReadRegionalSettings() { FormatInUse() = ComposeLongTimeFormat(TimeSettingsReader()()); }
