#include "platform/Clock.h"

#include "platform/SystemServices.h"

#include <utility>

namespace {

std::function<TTimeOfDay()>& ClockOverride() {
    static std::function<TTimeOfDay()> clock;
    return clock;
}

} // namespace

TTimeOfDay LocalTimeOfDay() {
    const auto& clock = ClockOverride();
    return clock ? clock() : SystemTimeOfDay();
}

void SetClockForTesting(std::function<TTimeOfDay()> clock) { ClockOverride() = std::move(clock); }
