#include "platform/TimeSettings.h"
#include "platform/CodePage.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace {

/// A setting of the user's locale, with the user's own changes to it; none when it cannot be read or holds a
/// character that the code page lacks.
std::optional<String> UserLocaleText(LCTYPE item) {
    std::u16string value(16, u'\0');
    int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, reinterpret_cast<wchar_t*>(value.data()),
                                 static_cast<int>(value.size()));
    if (length == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, nullptr, 0);
        if (length <= 0)
            return std::nullopt;
        value.assign(static_cast<std::size_t>(length), u'\0');
        length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, reinterpret_cast<wchar_t*>(value.data()), length);
    }
    if (length <= 0)
        return std::nullopt;
    // The length counts the closing NUL.
    value.resize(static_cast<std::size_t>(length - 1));
    String text = Utf16ToAnsi(value);
    // A text that does not come back whole from the code page held a character it lacks: an hour sign or a marker
    // in another script cannot be shown, so it counts as unreadable and the fallback stands in.
    if (AnsiToUtf16(text) != value)
        return std::nullopt;
    return text;
}

bool UserLocaleFlag(LCTYPE item, const char* whenSet) { return UserLocaleText(item) == String(whenSet); }

} // namespace

TRawTimeSettings ReadLocaleTimeSettings() {
    TRawTimeSettings settings;
    settings.TwelveHour = UserLocaleFlag(LOCALE_ITIME, "0");
    settings.LeadingZero = UserLocaleFlag(LOCALE_ITLZERO, "1");
    settings.MarkerFirst = UserLocaleFlag(LOCALE_ITIMEMARKPOSN, "1");
    settings.Separator = UserLocaleText(LOCALE_STIME);
    settings.AmMarker = UserLocaleText(LOCALE_S1159);
    settings.PmMarker = UserLocaleText(LOCALE_S2359);
    return settings;
}
