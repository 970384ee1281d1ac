#pragma once

#include "platform/AnsiString.h"
#include "platform/Clock.h"
#include "platform/TimeSettings.h"

#include <optional>
#include <string_view>

#include <time.h>

// How the POSIX services read the clock and the locale's time settings, open to their tests and fuzzers.

/// The local time of day at a moment of the system clock; the nanoseconds are dropped.
TTimeOfDay TimeOfDayFromTimespec(const timespec& moment);

/// The settings held by a POSIX time pattern (T_FMT, with %T and %r expanded) and its markers.
TRawTimeSettings ScanTimePattern(const String& pattern, const String& twelveHourPattern, std::optional<String> amMarker,
                                 std::optional<String> pmMarker);
/// Text in a locale's codeset as ANSI; each character the code page lacks and each invalid byte becomes '?'.
String LocaleTextToAnsi(std::string_view text, const char* codeset);
