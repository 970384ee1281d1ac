#include "document/HostsLocation.h"

#include "platform/Environment.h"

String GetSystemDrive() { return ProcessEnvironment().Lookup("SystemDrive").value_or(String()); }

String GetHostsFileName() {
    // The drive is taken exactly as found: no separator is added or removed.
    return GetSystemDrive() + "\\Windows\\System32\\drivers\\etc\\hosts";
}
