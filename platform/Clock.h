#pragma once

#include <functional>

/// A local time of day to the whole second.
struct TTimeOfDay {
    int Hour = 0;   ///< 0 to 23
    int Minute = 0; ///< 0 to 59
    int Second = 0; ///< 0 to 59 (60 on a leap second)
    bool operator==(const TTimeOfDay&) const = default;
};

/// The current local time of day; the fraction of the second is dropped, never rounded.
TTimeOfDay LocalTimeOfDay();

/// Replaces the clock (tests); an empty function puts the system clock back.
void SetClockForTesting(std::function<TTimeOfDay()> clock);
