#pragma once

#include "platform/AnsiString.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Files with the sharing and attribute rules of the system the program was made for. Sharing is kept
// with open-file-description locks over the whole file: advisory, so they hold between copies of this
// program and other programs that lock, not against every program.

/// The Windows file attributes that refuse a save.
enum TFileAttribute : std::uint32_t {
    faReadOnly = 0x1,
    faHidden = 0x2,
    faSysFile = 0x4,
};

/// The path on this system: the ANSI name in the system's encoding, with "\" read as "/".
std::string SystemPath(const String& fileName);

/// The whole content of an existing regular file, opened for shared reading; throws EFOpenError or EReadError.
String ReadWholeFile(const String& fileName);

/// Makes bytes the file's whole content, in place, creating it when missing; throws EFCreateError or EWriteError.
/// A failure that the system reports leaves an existing file as it was and removes a file that the call made.
void WriteWholeFile(const String& fileName, std::string_view bytes);

/// The attributes in the four-byte little-endian form of system.ntfs_attrib; none for any other size.
std::optional<std::uint32_t> ParseNtfsAttrib(std::string_view value);
/// The attributes in the "0x<hex>" text form of user.DOSATTRIB, read up to the first NUL; none when malformed.
std::optional<std::uint32_t> ParseDosAttrib(std::string_view value);
