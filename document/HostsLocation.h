#pragma once

#include "platform/AnsiString.h"

/// The value of the environment variable SystemDrive as found at start, or an empty string when it is not set.
String GetSystemDrive();
/// The hosts file's path: the system drive followed directly by "\Windows\System32\drivers\etc\hosts".
String GetHostsFileName();
