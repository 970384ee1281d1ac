#include "document/HostsLocation.h"

#include "platform/Environment.h"
#include "platform/Files.h"

#include <optional>

String GetSystemDrive() { return ProcessEnvironment().Lookup("SystemDrive").value_or(String()); }

String GetHostsFileName() {
    // The drive is taken exactly as found: no separator is added or removed. The path is spelt for this system here,
    // once, so that every other name, such as one chosen in a dialog, reaches the file services as it was given.
    return WindowsPathToSystem(GetSystemDrive() + "\\Windows\\System32\\drivers\\etc\\hosts");
}

bool LeadsToTheHostsFile(const String& fileName) {
    // The same file, known by its identity whatever the spelling of either name and the links on their way. Only
    // where neither name leads to any file (a drive that is not ready, a hosts file that is missing) is there no
    // identity to go by, and then the names themselves must be the same.
    const String hosts = GetHostsFileName();
    const std::optional<TFileIdentity> named = IdentifyFile(fileName), hostsFile = IdentifyFile(hosts);
    if (named || hostsFile)
        return named == hostsFile;
    return fileName == hosts;
}
