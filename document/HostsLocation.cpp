#include "document/HostsLocation.h"

#include "platform/Environment.h"
#include "platform/Files.h"

String GetSystemDrive() { return ProcessEnvironment().Lookup("SystemDrive").value_or(String()); }

String GetHostsFileName() {
    // The drive is taken exactly as found: no separator is added or removed. The path is spelt for this system here,
    // once, so that every other name, such as one chosen in a dialog, reaches the file services as it was given.
    return WindowsPathToSystem(GetSystemDrive() + "\\Windows\\System32\\drivers\\etc\\hosts");
}
