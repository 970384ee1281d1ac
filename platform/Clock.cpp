#include "platform/Clock.h"

#include "platform/SystemServices.h"

std::function<TTimeOfDay()>& ClockInUse() {
    static std::function<TTimeOfDay()> clock = SystemTimeOfDay;
    return clock;
}

TTimeOfDay LocalTimeOfDay() { return ClockInUse()(); }

std::function<void(int)>& PauseInUse() {
    static std::function<void(int)> pause = SystemPause;
    return pause;
}

void Pause(int milliseconds) { PauseInUse()(milliseconds); }
