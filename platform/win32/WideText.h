#pragma once

#include "platform/AnsiString.h"
#include "platform/CodePage.h"

#include <string>

/// ANSI text as a NUL-terminated wide string for the system, through the program's code page: a name for the file
/// calls, a text for the controls.
inline std::wstring WideText(const String& text) {
    const std::u16string wide = AnsiToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}
