#include "platform/SystemServices.h"
#include "platform/posix/PosixTime.h"

#include <cerrno>

TTimeOfDay TimeOfDayFromTimespec(const timespec& moment) {
    // localtime_r keeps the zone it saw first; tzset follows a zone the user changes while we run.
    tzset();
    const time_t seconds = moment.tv_sec;
    tm parts{};
    if (!localtime_r(&seconds, &parts))
        return {};
    return {parts.tm_hour, parts.tm_min, parts.tm_sec};
}

TTimeOfDay SystemTimeOfDay() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        now.tv_sec = time(nullptr);
    return TimeOfDayFromTimespec(now);
}

void SystemPause(int milliseconds) {
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
