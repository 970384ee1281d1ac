#include "platform/SystemServices.h"

#include <windows.h>

TTimeOfDay SystemTimeOfDay() {
    // The system keeps the zone and its daylight saving itself; the milliseconds are left out.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond};
}

void SystemPause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }
