// The time pattern scanner and the locale text conversion that feeds it: no crash, no hang and no sanitizer
// report for any pattern, markers or text, and the markers pass through unchanged.
//
// Input: a byte that picks the codeset, then lines: the time pattern, the 12-hour pattern that %r stands for,
// the AM marker and the PM marker. A marker whose line is missing is unreadable.

#include "fuzz/Check.h"
#include "platform/TimeSettings.h"
#include "platform/posix/PosixTime.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Codesets a locale's time strings come in: single-byte, multi-byte, stateful, one that gives two characters for
// some bytes (Big5-HKSCS), and one that glibc does not know.
constexpr const char* Codesets[] = {"UTF-8",       "KOI8-R", "ISO-8859-5",     "CP1251",
                                    "UTF-16",      "EUC-JP", "BIG5-HKSCS",     "GB18030",
                                    "ISO-2022-JP", "TSCII",  "ANSI_X3.4-1968", "NO-SUCH-CODESET"};

std::vector<String> Lines(std::string_view text) {
    std::vector<String> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

std::optional<String> Line(const std::vector<String>& lines, std::size_t index) {
    return index < lines.size() ? std::optional<String>(lines[index]) : std::nullopt;
}

void ScanAndFormat(const String& pattern, const String& twelveHourPattern, const std::optional<String>& am,
                   const std::optional<String>& pm) {
    const TRawTimeSettings settings = ScanTimePattern(pattern, twelveHourPattern, am, pm);
    Check(settings.AmMarker == am && settings.PmMarker == pm, "the markers pass through the scan unchanged");
    if (pattern.find('%') == String::npos)
        Check(settings == TRawTimeSettings{.AmMarker = am, .PmMarker = pm},
              "a pattern without conversions holds no setting");

    // The header's promise: minutes and seconds with the separator between them, and the half day's marker on a
    // 12-hour clock.
    const TLongTimeFormat format = ComposeLongTimeFormat(settings);
    for (const TTimeOfDay time : {TTimeOfDay{0, 5, 7}, TTimeOfDay{12, 5, 7}, TTimeOfDay{23, 5, 7}}) {
        const String text = FormatTimeOfDay(format, time);
        Check(text.find(format.Separator + "05" + format.Separator + "07") != String::npos,
              "a formatted time holds its minutes and seconds");
        if (format.TwelveHour)
            Check(text.find(time.Hour < 12 ? format.AmMarker : format.PmMarker) != String::npos,
                  "a formatted time on a 12-hour clock holds its marker");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const char* codeset = Codesets[data[0] % std::size(Codesets)];
    const std::vector<String> lines = Lines(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const String pattern = lines[0];
    const String twelveHourPattern = Line(lines, 1).value_or("");
    const std::optional<String> am = Line(lines, 2);
    const std::optional<String> pm = Line(lines, 3);

    ScanAndFormat(pattern, twelveHourPattern, am, pm);

    // As the locale reader does it: every string converted from the locale's codeset first.
    const auto convert = [codeset](const std::optional<String>& text) -> std::optional<String> {
        if (!text)
            return std::nullopt;
        return LocaleTextToAnsi(*text, codeset);
    };
    ScanAndFormat(*convert(pattern), *convert(twelveHourPattern), convert(am), convert(pm));
    return 0;
}
