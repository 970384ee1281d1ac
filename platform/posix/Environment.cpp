#include "platform/CodePage.h"
#include "platform/SystemServices.h"

// POSIX declares it in no C++ header.
extern char** environ;

std::vector<String> StartupEnvironmentEntries() {
    std::vector<String> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.push_back(Utf8ToAnsi(*entry));
    return entries;
}
