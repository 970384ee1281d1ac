#pragma once

#include "platform/AnsiString.h"

/// The value of the environment variable SystemDrive as found at start, or an empty string when it is not set.
String GetSystemDrive();
/// The hosts file's path as this system names it: the system drive followed directly by
/// "\Windows\System32\drivers\etc\hosts", on Linux with every "\" as "/".
String GetHostsFileName();
/// Whether the name leads to the hosts file, known by its identity whatever the spelling; where neither name leads to
/// any file, whether the names are the same.
bool LeadsToTheHostsFile(const String& fileName);
