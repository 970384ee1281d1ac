#pragma once

#include <windows.h>

#include <string>

/// The LANG of this process, which names the user locale that Wine takes at its start; "C.UTF-8" when unset.
inline std::string LangOfThisProcess() {
    wchar_t value[64] = {};
    const DWORD length = GetEnvironmentVariableW(L"LANG", value, 64);
    std::string lang;
    for (DWORD i = 0; i < length && i < 64; ++i)
        lang += static_cast<char>(value[i]);
    return lang.empty() ? "C.UTF-8" : lang;
}
