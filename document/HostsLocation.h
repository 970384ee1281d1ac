#pragma once

#include "platform/AnsiString.h"

/// The value of the environment variable SystemDrive as found at start, or an empty string when it is not set.
String GetSystemDrive();
/// The hosts file's path as this system names it: the system drive followed directly by
/// "\Windows\System32\drivers\etc\hosts", on Linux with every "\" as "/".
String GetHostsFileName();
