#pragma once

#include "platform/Clock.h"
#include "platform/TimeSettings.h"

/// Stops the clock at 9:05:07 and reads a 24-hour clock without a leading zero, until it goes.
class TFixedTime {
public:
    TFixedTime() {
        SetClockForTesting([] { return TTimeOfDay{9, 5, 7}; });
        SetTimeSettingsReaderForTesting([] {
            TRawTimeSettings settings;
            settings.Separator = ":";
            return settings;
        });
        ReadRegionalSettings();
    }
    ~TFixedTime() {
        SetClockForTesting({});
        SetTimeSettingsReaderForTesting({});
        ReadRegionalSettings();
    }
    TFixedTime(const TFixedTime&) = delete;
    TFixedTime& operator=(const TFixedTime&) = delete;
};
