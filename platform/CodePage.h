#pragma once

#include "platform/AnsiString.h"

#include <string>
#include <string_view>

// The ANSI code page of this platform is Windows-1251. Its table covers all 256 bytes one to one
// (0x98, unassigned in the code page, is U+0098), so any byte string survives a round trip.

/// The Unicode character of an ANSI byte.
char16_t AnsiToUnicodeChar(unsigned char byte);
/// The ANSI byte of a Unicode character, or '?' when the code page lacks it.
char UnicodeToAnsiChar(char32_t character);
/// The lower-case form of an ANSI letter (Latin or Cyrillic); any other byte unchanged.
char AnsiLowerCase(char byte);

/// ANSI text as UTF-16.
std::u16string AnsiToUtf16(std::string_view text);
/// UTF-16 text as ANSI; a character outside the code page (a surrogate pair counts once) becomes '?'.
String Utf16ToAnsi(std::u16string_view text);
/// ANSI text as UTF-8, the system's encoding.
std::string AnsiToUtf8(std::string_view text);
/// UTF-8 text as ANSI; a character outside the code page or a malformed sequence becomes '?'.
String Utf8ToAnsi(std::string_view text);
/// UTF-16 text as ANSI for a name: each character outside the code page (a surrogate pair counts once, a lone
/// surrogate too) becomes a NUL, which every file call refuses, so that the name never reaches another file.
String Utf16ToAnsiName(std::u16string_view text);
/// UTF-8 text as ANSI for a name: each character outside the code page and each malformed sequence becomes a NUL.
String Utf8ToAnsiName(std::string_view text);
/// One of the program's own texts, written as a UTF-8 literal, in the ANSI code page.
String AnsiText(std::u8string_view text);

/// Whether every byte is ASCII, where ANSI, UTF-8 and Latin-1 agree.
bool IsAscii(std::string_view text);
/// The length in bytes of the ANSI text's UTF-8 form.
std::size_t Utf8LengthOfAnsi(std::string_view text);
