#include "platform/Clock.h"

#include <utility>

namespace {

std::function<TTimeOfDay()>& ClockOverride() {
    static std::function<TTimeOfDay()> clock;
    return clock;
}

TTimeOfDay SystemTimeOfDay() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        now.tv_sec = time(nullptr);
    return TimeOfDayFromTimespec(now);
}

} // namespace

TTimeOfDay TimeOfDayFromTimespec(const timespec& moment) {
    // localtime_r keeps the zone it saw first; tzset follows a zone the user changes while we run.
    tzset();
    const time_t seconds = moment.tv_sec;
    tm parts{};
    if (!localtime_r(&seconds, &parts))
        return {};
    return {parts.tm_hour, parts.tm_min, parts.tm_sec};
}

TTimeOfDay LocalTimeOfDay() {
    const auto& clock = ClockOverride();
    return clock ? clock() : SystemTimeOfDay();
}

void SetClockForTesting(std::function<TTimeOfDay()> clock) { ClockOverride() = std::move(clock); }
