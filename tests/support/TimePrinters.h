#pragma once

#include "platform/Clock.h"
#include "platform/TimeSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// How the time tests print their values in failure messages.

inline void PrintTo(const TTimeOfDay& time, std::ostream* out) {
    *out << time.Hour << ':' << time.Minute << ':' << time.Second;
}

namespace TimePrinters {

inline void PrintOptional(const std::optional<String>& text, std::ostream* out) {
    if (text)
        *out << testing::PrintToString(*text);
    else
        *out << "unreadable";
}

} // namespace TimePrinters

inline void PrintTo(const TRawTimeSettings& settings, std::ostream* out) {
    *out << (settings.TwelveHour ? "12-hour" : "24-hour") << (settings.LeadingZero ? ", leading zero" : "")
         << (settings.MarkerFirst ? ", marker first" : "") << ", separator ";
    TimePrinters::PrintOptional(settings.Separator, out);
    *out << ", markers ";
    TimePrinters::PrintOptional(settings.AmMarker, out);
    *out << '/';
    TimePrinters::PrintOptional(settings.PmMarker, out);
}

inline void PrintTo(const TLongTimeFormat& format, std::ostream* out) {
    *out << (format.TwelveHour ? "12-hour" : "24-hour") << (format.LeadingZero ? ", leading zero" : "")
         << (format.MarkerFirst ? ", marker first" : "") << ", separator " << testing::PrintToString(format.Separator)
         << ", markers " << testing::PrintToString(format.AmMarker) << '/' << testing::PrintToString(format.PmMarker);
}
