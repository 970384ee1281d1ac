#include "platform/CodePage.h"
#include "platform/SystemServices.h"

// POSIX declares it in no C++ header.
extern char** environ;

std::vector<String> StartupEnvironmentEntries() {
    std::vector<String> entries;
    // A value names a file (SystemDrive does): a character that the code page lacks must not become one it has.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.push_back(Utf8ToAnsiName(*entry));
    return entries;
}
