#pragma once

#include "platform/Clock.h"
#include "platform/ScopedOverride.h"
#include "platform/TimeSettings.h"

#include <functional>

/// Stops the clock at 9:05:07 and reads a 24-hour clock without a leading zero, until it goes.
class TFixedTime {
public:
    TFixedTime() { ReadRegionalSettings(); }

private:
    /// Reads the settings again when it goes, once the reader below is back.
    struct TReadAgain {
        ~TReadAgain() { ReadRegionalSettings(); }
    } FReadAgain;
    TScopedOverride<std::function<TTimeOfDay()>> FClock{ClockInUse(), [] { return TTimeOfDay{9, 5, 7}; }};
    TScopedOverride<std::function<TRawTimeSettings()>> FReader{TimeSettingsReader(), [] {
                                                                   TRawTimeSettings settings;
                                                                   settings.Separator = ":";
                                                                   return settings;
                                                               }};
};
