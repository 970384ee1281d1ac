#pragma once

#include <string_view>
#include <vector>

#include <windows.h>

/// The visible top-level windows of this thread whose class is className, topmost first.
inline std::vector<HWND> ShownThreadWindows(std::wstring_view className) {
    struct TSearch {
        std::wstring_view ClassName;
        std::vector<HWND> Found;
    } search{className, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) {
            auto& search = *reinterpret_cast<TSearch*>(data);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (search.ClassName == name && IsWindowVisible(window))
                search.Found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}
