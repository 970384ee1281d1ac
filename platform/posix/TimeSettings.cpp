#include "platform/TimeSettings.h"
#include "platform/CodePage.h"
#include "platform/posix/PosixTime.h"

#include <cerrno>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace {

// One piece of a time pattern: a conversion such as %H, or literal text between conversions.
struct TPatternPiece {
    char Conversion = 0; ///< 0 for literal text
    char Flag = 0;       ///< glibc's padding flag: '-', '_', '0', or 0 for the conversion's own
    String Literal;
};

bool IsHourConversion(char conversion) {
    return conversion == 'H' || conversion == 'I' || conversion == 'k' || conversion == 'l';
}

bool IsFlag(char c) { return c == '-' || c == '_' || c == '0' || c == '^' || c == '#'; }

void AppendLiteral(std::vector<TPatternPiece>& pieces, char character) {
    if (pieces.empty() || pieces.back().Conversion != 0)
        pieces.push_back({});
    pieces.back().Literal += character;
}

// %r is replaced by twelveHourPattern; inside that expansion %r stands for nothing, so a
// pattern naming itself cannot recurse.
void SplitPattern(const String& pattern, const String& twelveHourPattern, std::vector<TPatternPiece>& pieces) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            AppendLiteral(pieces, pattern[i]);
            continue;
        }
        ++i;
        char flag = 0;
        for (; i < pattern.size() && IsFlag(pattern[i]); ++i)
            if (pattern[i] != '^' && pattern[i] != '#') // those two change letter case only
                flag = pattern[i];
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
            ++i;
        while (i < pattern.size() && (pattern[i] == 'E' || pattern[i] == 'O'))
            ++i;
        if (i == pattern.size())
            break;
        switch (const char conversion = pattern[i]) {
        case '%':
            AppendLiteral(pieces, '%');
            break;
        case 'T':
            SplitPattern("%H:%M:%S", "", pieces);
            break;
        case 'R':
            SplitPattern("%H:%M", "", pieces);
            break;
        case 'r':
            SplitPattern(twelveHourPattern, "", pieces);
            break;
        default:
            pieces.push_back({conversion, flag, {}});
            break;
        }
    }
}

// Closes an iconv descriptor however the conversion ends.
class TIconv {
public:
    TIconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    ~TIconv() {
        if (IsOpen())
            iconv_close(FHandle);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    bool IsOpen() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return FHandle; }

private:
    iconv_t FHandle;
};

/// A byte that no UTF-8 text holds, which the program's conversions read as a malformed sequence.
constexpr char NotUtf8 = '\xFF';

/// Text in a locale's codeset as UTF-8; each byte that does not read as a character of the codeset becomes NotUtf8.
std::string LocaleTextToUtf8(std::string_view text, const char* codeset) {
    std::string result;
    TIconv decoder("UTF-8", codeset);
    if (!decoder.IsOpen()) {
        for (const unsigned char c : text)
            result += c < 0x80 ? static_cast<char>(c) : NotUtf8;
        return result;
    }
    String input(text);
    char* in = input.data();
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char buffer[256];
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t converted = iconv(decoder.Handle(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        result.append(buffer, static_cast<std::size_t>(out - buffer));
        // A full buffer only needs another round; anything else is a byte that reads as no character.
        if (converted == static_cast<std::size_t>(-1) && error != E2BIG) {
            result += NotUtf8;
            ++in;
            --inLeft;
            iconv(decoder.Handle(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return result;
}

/// Text in a locale's codeset as ANSI: through UTF-8 and then the program's own table, by toAnsi, which decides
/// what stands for a character that the code page lacks or a byte that reads as none.
String ConvertLocaleText(std::string_view text, const char* codeset, String (*toAnsi)(std::string_view)) {
    if (IsAscii(text))
        return String(text);
    return toAnsi(LocaleTextToUtf8(text, codeset));
}

// A locale string never holds a NUL, so one in a converted pattern marks a character the code page lacks.
constexpr char UnreadableInPattern = '\0';
/// The conversion that leaves UnreadableInPattern for each character that the code page lacks.
constexpr auto PatternToAnsi = Utf8ToAnsiName;

} // namespace

TRawTimeSettings ScanTimePattern(const String& pattern, const String& twelveHourPattern, std::optional<String> amMarker,
                                 std::optional<String> pmMarker) {
    TRawTimeSettings settings;
    settings.AmMarker = std::move(amMarker);
    settings.PmMarker = std::move(pmMarker);

    std::vector<TPatternPiece> pieces;
    SplitPattern(pattern, twelveHourPattern, pieces);

    std::size_t hour = 0;
    while (hour < pieces.size() && !IsHourConversion(pieces[hour].Conversion))
        ++hour;
    if (hour == pieces.size())
        return settings;

    const TPatternPiece& hourPiece = pieces[hour];
    settings.TwelveHour = hourPiece.Conversion == 'I' || hourPiece.Conversion == 'l';
    const bool zeroPadded = hourPiece.Conversion == 'H' || hourPiece.Conversion == 'I';
    settings.LeadingZero = hourPiece.Flag == '0' || (zeroPadded && hourPiece.Flag == 0);
    for (std::size_t i = 0; i < hour; ++i)
        if (pieces[i].Conversion == 'p' || pieces[i].Conversion == 'P')
            settings.MarkerFirst = true;

    String separator;
    for (std::size_t i = hour + 1; i < pieces.size(); ++i) {
        if (pieces[i].Conversion == 0) {
            separator += pieces[i].Literal;
        } else {
            if (pieces[i].Conversion == 'M')
                settings.Separator = separator;
            break;
        }
    }
    return settings;
}

String LocaleTextToAnsi(std::string_view text, const char* codeset) {
    return ConvertLocaleText(text, codeset, Utf8ToAnsi);
}

TRawTimeSettings ReadLocaleTimeSettings() {
    // An empty name makes newlocale consult LC_ALL, LC_TIME and LANG afresh on every call.
    locale_t handle = newlocale(LC_TIME_MASK, "", nullptr);
    if (!handle)
        handle = newlocale(LC_TIME_MASK, "C", nullptr);
    if (!handle)
        return {};
    const std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)> locale(handle, &freelocale);

    // CODESET would name the codeset of LC_CTYPE, which this locale object takes from "C";
    // glibc records the codeset LC_TIME's strings were written in separately.
    const char* codeset = nl_langinfo_l(_NL_TIME_CODESET, locale.get());
    const auto text = [&](nl_item item) -> std::optional<String> {
        const char* value = nl_langinfo_l(item, locale.get());
        if (!value)
            return std::nullopt;
        return ConvertLocaleText(value, codeset ? codeset : "ANSI_X3.4-1968", PatternToAnsi);
    };
    TRawTimeSettings settings =
        ScanTimePattern(text(T_FMT).value_or(""), text(T_FMT_AMPM).value_or(""), text(AM_STR), text(PM_STR));
    // A separator or a marker that the code page cannot hold (such as the hour sign and the markers of Chinese
    // and Japanese) cannot be read.
    for (std::optional<String>* setting : {&settings.Separator, &settings.AmMarker, &settings.PmMarker})
        if (*setting && (*setting)->find(UnreadableInPattern) != String::npos)
            setting->reset();
    return settings;
}
