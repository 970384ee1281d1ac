#pragma once

#include "platform/AnsiString.h"
#include "platform/Clock.h"

#include <cstddef>
#include <vector>

// What each system's folder (posix/, win32/) gives the shared services; only the platform library includes it.

/// The process environment as the run-time library copied it when the process started, as ANSI "NAME=value";
/// each character that the code page lacks is a NUL.
std::vector<String> StartupEnvironmentEntries();

/// The system clock's local time of day; the fraction of the second is dropped.
TTimeOfDay SystemTimeOfDay();
/// Sleeps the milliseconds, the whole of them even where a signal comes meanwhile.
void SystemPause(int milliseconds);

/// Advises the system on a large room that is about to be filled; a hint, whose failure changes nothing.
void AdviseLargeRoom(char* room, std::size_t size);

/// Maps size bytes of address space that nothing touches, as a reserve to give up later; null when there is none.
void* MapReserve(std::size_t size);
/// Gives back a reserve that MapReserve mapped with the same size.
void UnmapReserve(void* reserve, std::size_t size);
