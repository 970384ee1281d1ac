#include "platform/Clock.h"

#include "platform/SystemServices.h"

std::function<TTimeOfDay()>& ClockInUse() {
    static std::function<TTimeOfDay()> clock = SystemTimeOfDay;
    return clock;
}

TTimeOfDay LocalTimeOfDay() { return ClockInUse()(); }
