#pragma once

#include "tests/support/Utf16.h"

#include <string>
#include <string_view>

/// UTF-8 text in the system's wide characters.
inline std::wstring Wide(std::string_view utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    return std::wstring(wide.begin(), wide.end());
}

/// The system's wide characters in UTF-8.
inline std::string Utf8(std::wstring_view wide) {
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}
