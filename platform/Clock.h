#pragma once

#include "platform/ScopedOverride.h"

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

/// The clock that LocalTimeOfDay reads: the system's, unless a test put another in its place through a
/// TScopedOverride.
std::function<TTimeOfDay()>& ClockInUse();

/// Waits the milliseconds, leaving the processor to other programs meanwhile.
void Pause(int milliseconds);

/// The wait that Pause makes: the system's, unless a test put another in its place through a TScopedOverride.
std::function<void(int milliseconds)>& PauseInUse();
