#pragma once

// What every fuzzer shares. A failed check prints what it found and aborts: libFuzzer takes the abort for a
// crash, keeps the input as a crash-* file and exits non-zero, as it does for a sanitizer's report.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

/// Whether the character is a hex digit, which a hex escape before it would take in.
inline bool IsHexDigit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Writes the bytes to stderr as a C string literal, so that a table row can be copied from the report.
inline void PrintBytes(std::string_view bytes) {
    std::fputc('"', stderr);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '"' || byte == '\\') {
            std::fprintf(stderr, "\\%c", byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            std::fputc(byte, stderr);
        } else {
            std::fprintf(stderr, "\\x%02X", byte);
            // A hex escape would swallow a hex digit after it.
            if (i + 1 < bytes.size() && IsHexDigit(static_cast<unsigned char>(bytes[i + 1])))
                std::fputs("\"\"", stderr);
        }
    }
    std::fputc('"', stderr);
}

/// Writes the code units to stderr as a u"" literal.
inline void PrintUnits(std::u16string_view units) {
    std::fputs("u\"", stderr);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit == u'"' || unit == u'\\') {
            std::fprintf(stderr, "\\%c", static_cast<int>(unit));
        } else if (unit >= 0x20 && unit < 0x7F) {
            std::fputc(static_cast<int>(unit), stderr);
        } else {
            std::fprintf(stderr, "\\x%04X", static_cast<unsigned>(unit));
            if (i + 1 < units.size() && IsHexDigit(units[i + 1]))
                std::fputs("\"u\"", stderr);
        }
    }
    std::fputc('"', stderr);
}

/// Aborts with the message unless the condition holds.
inline void Check(bool condition, const char* message) {
    if (condition)
        return;
    std::fprintf(stderr, "\nCheck failed: %s\n", message);
    std::abort();
}

/// Aborts, showing the input and both results, unless the results are equal.
template <typename TText, typename TPrint>
void CheckEqual(const TText& actual, const TText& expected, const char* what, std::string_view input, TPrint print) {
    if (actual == expected)
        return;
    std::fprintf(stderr, "\nMismatch in %s\ninput:    ", what);
    PrintBytes(input);
    std::fputs("\nactual:   ", stderr);
    print(actual);
    std::fputs("\nexpected: ", stderr);
    print(expected);
    Check(false, what);
}

/// CheckEqual for byte strings.
inline void CheckBytes(std::string_view actual, std::string_view expected, const char* what, std::string_view input) {
    CheckEqual(actual, expected, what, input, PrintBytes);
}

/// CheckEqual for UTF-16 strings.
inline void CheckUnits(std::u16string_view actual, std::u16string_view expected, const char* what,
                       std::string_view input) {
    CheckEqual(actual, expected, what, input, PrintUnits);
}
