#include "platform/CodePage.h"
#include "platform/SystemServices.h"

#include <cstdlib>
#include <string_view>

#include <windows.h>

namespace {

// Each entry goes through the program's own code page table, never the system's ANSI one, so that the copy is the
// same on every Windows language. A value names a file (SystemDrive does): a character that the code page lacks
// must not become one it has.
String EntryAsAnsi(const wchar_t* entry) {
    return Utf16ToAnsiName(std::u16string_view(reinterpret_cast<const char16_t*>(entry), std::wcslen(entry)));
}

} // namespace

std::vector<String> StartupEnvironmentEntries() {
    std::vector<String> entries;
    // The run-time library makes its wide copy at start only for a program that starts at wmain (-municode).
    if (_wenviron != nullptr) {
        for (wchar_t** entry = _wenviron; *entry != nullptr; ++entry)
            entries.push_back(EntryAsAnsi(*entry));
        return entries;
    }
    // Any other program takes the system's block at the same moment, before main, which is what the library would
    // have copied.
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr)
        return entries;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1)
        // The system's own entries for the current folder of each drive ("=C:=C:\...") are not variables.
        if (*entry != L'=')
            entries.push_back(EntryAsAnsi(entry));
    FreeEnvironmentStringsW(block);
    return entries;
}
