// The code page conversions against plain references built from the per-character functions, and the round
// trips and lengths that the string functions promise.
//
// The whole input is read four ways: as ANSI text, as UTF-8 text (any bytes, malformed ones included), as
// UTF-16LE code units (lone surrogates included) and as UTF-32LE characters.

#include "fuzz/Check.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A heap block of exactly the text's size, so that AddressSanitizer sees any read past its end; a std::string
// would hide it behind its terminator and spare capacity.
template <typename TChar> class TExactCopy {
public:
    explicit TExactCopy(std::basic_string_view<TChar> text) : FSize(text.size()), FData(new TChar[text.size()]) {
        std::copy(text.begin(), text.end(), FData.get());
    }
    std::basic_string_view<TChar> View() const { return {FData.get(), FSize}; }

private:
    std::size_t FSize;
    std::unique_ptr<TChar[]> FData;
};

std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The byte whose character c is, or '?': every byte's character is entered, so that none can be missed.
char ReferenceCharToAnsi(char32_t c) {
    static const auto bmpToAnsi = [] {
        std::array<char, 0x10000> table;
        table.fill('?');
        for (unsigned byte = 0; byte < 256; ++byte)
            table[AnsiToUnicodeChar(static_cast<unsigned char>(byte))] = static_cast<char>(byte);
        return table;
    }();
    return c < bmpToAnsi.size() ? bmpToAnsi[c] : '?';
}

std::uint64_t PackPrefix(std::string_view bytes) {
    std::uint64_t key = bytes.size();
    for (const char byte : bytes)
        key = key << 8 | static_cast<unsigned char>(byte);
    return key;
}

// Every prefix of the UTF-8 form of every scalar value, sorted: a malformed part ends where the bytes stop being
// one of them.
const std::vector<std::uint64_t>& Utf8Prefixes() {
    static const auto prefixes = [] {
        std::vector<std::uint64_t> result;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const std::string form = EncodeUtf8(c);
            for (std::size_t length = 1; length <= form.size(); ++length)
                result.push_back(PackPrefix(std::string_view(form).substr(0, length)));
        }
        std::sort(result.begin(), result.end());
        result.erase(std::unique(result.begin(), result.end()), result.end());
        return result;
    }();
    return prefixes;
}

bool IsUtf8Prefix(std::string_view bytes) {
    return std::binary_search(Utf8Prefixes().begin(), Utf8Prefixes().end(), PackPrefix(bytes));
}

char32_t DecodeUtf8(std::string_view form) {
    static constexpr unsigned char LeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(form[0]) & LeadMasks[form.size()];
    for (std::size_t k = 1; k < form.size(); ++k)
        c = c << 6 | (static_cast<unsigned char>(form[k]) & 0x3F);
    return c;
}

std::size_t FormLength(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// Each well-formed character gives its byte or '?'; each maximal part of a malformed sequence (the longest run of
// bytes that starts some character's form) gives one '?'.
std::string ReferenceUtf8ToAnsi(std::string_view text) {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        while (length < 4 && i + length < text.size() && IsUtf8Prefix(text.substr(i, length + 1)))
            ++length;
        if (length > 0 && length == FormLength(static_cast<unsigned char>(text[i]))) {
            result += ReferenceCharToAnsi(DecodeUtf8(text.substr(i, length)));
            i += length;
        } else {
            result += '?';
            i += std::max<std::size_t>(length, 1);
        }
    }
    return result;
}

std::string ReferenceAnsiToUtf8(std::string_view text) {
    std::string result;
    for (const char byte : text)
        result += EncodeUtf8(AnsiToUnicodeChar(static_cast<unsigned char>(byte)));
    return result;
}

std::u16string ReferenceAnsiToUtf16(std::string_view text) {
    std::u16string result;
    for (const char byte : text)
        result += AnsiToUnicodeChar(static_cast<unsigned char>(byte));
    return result;
}

std::string ReferenceUtf16ToAnsi(std::u16string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair =
            unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        result += pair ? '?' : ReferenceCharToAnsi(unit);
        i += pair;
    }
    return result;
}

void CheckAnsiText(std::string_view ansi) {
    const std::string utf8 = AnsiToUtf8(ansi);
    CheckBytes(utf8, ReferenceAnsiToUtf8(ansi), "AnsiToUtf8", ansi);
    CheckBytes(Utf8ToAnsi(TExactCopy<char>(utf8).View()), ansi, "Utf8ToAnsi(AnsiToUtf8)", ansi);
    Check(Utf8LengthOfAnsi(ansi) == utf8.size(), "Utf8LengthOfAnsi is the length of AnsiToUtf8");

    const std::u16string utf16 = AnsiToUtf16(ansi);
    CheckUnits(utf16, ReferenceAnsiToUtf16(ansi), "AnsiToUtf16", ansi);
    CheckBytes(Utf16ToAnsi(TExactCopy<char16_t>(utf16).View()), ansi, "Utf16ToAnsi(AnsiToUtf16)", ansi);

    const bool ascii =
        std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    Check(IsAscii(ansi) == ascii, "IsAscii");
}

} // namespace

// The reference tables take seconds to build under the sanitizers; built here, before the first input, they count
// against no input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Utf8Prefixes();
    ReferenceCharToAnsi(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer's buffer has exactly the input's size, so it serves as the exact copy of each reading below.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    CheckAnsiText(bytes);

    CheckBytes(Utf8ToAnsi(bytes), ReferenceUtf8ToAnsi(bytes), "Utf8ToAnsi", bytes);
    CheckBytes(AnsiText(std::u8string_view(reinterpret_cast<const char8_t*>(data), size)), Utf8ToAnsi(bytes),
               "AnsiText", bytes);

    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    CheckBytes(Utf16ToAnsi(TExactCopy<char16_t>(units).View()), ReferenceUtf16ToAnsi(units), "Utf16ToAnsi", bytes);

    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const char32_t c = data[i] | data[i + 1] << 8 | data[i + 2] << 16 | static_cast<char32_t>(data[i + 3]) << 24;
        for (const char32_t value : {c, char32_t{c & 0xFFFF}, char32_t{c & 0x1FFFFF}})
            Check(UnicodeToAnsiChar(value) == ReferenceCharToAnsi(value), "UnicodeToAnsiChar");
    }
    return 0;
}
