#pragma once

#include "platform/AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Files with the sharing and attribute rules of Windows. On Windows they are the system's own share modes and
// attributes. On Linux sharing is kept with open-file-description locks over the whole file: advisory, so they
// hold between copies of this program and other programs that lock, not against every program; a file system
// that cannot lock at all lets loads and saves go on without sharing.

/// The Windows file attributes that refuse a save.
enum TFileAttribute : std::uint32_t {
    faReadOnly = 0x1,
    faHidden = 0x2,
    faSysFile = 0x4,
};

/// The name on this system in UTF-8, every byte as it stands (on Windows, the UTF-8 form of the UTF-16 name).
std::string SystemPath(const String& fileName);
/// A path in the form of Windows as this system names it: on Linux "\" read as "/", on Windows unchanged.
String WindowsPathToSystem(const String& path);

/// What a read tells of a file's NULs.
struct TNulReport {
    /// Whether the file holds a NUL at all.
    bool HasNul = false;
    /// Whether a byte other than NUL follows the first NUL, so that the text is not all the file has to say.
    bool Cut = false;
};

/// What a read keeps of a file: its bytes before the first NUL.
struct TFileText : TNulReport {
    /// The bytes before the first NUL; all of them when there is none.
    String Text;
};

class TSystemFile;

/// An existing regular file opened for shared reading, whose text can be read from the start more than once.
class TTextFile {
public:
    /// Opens the file; throws EFOpenError.
    explicit TTextFile(const String& fileName);
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    /// The size when it was opened; 0 for the files of proc and sys, which do have bytes.
    std::size_t Size() const;
    /// Hands the bytes before the first NUL on in pieces of at most 1 MB, valid while piece runs; throws
    /// EReadError, also before handing on more than limit bytes in all.
    TNulReport Read(std::size_t limit, const std::function<void(std::string_view)>& piece) const;

private:
    std::unique_ptr<TSystemFile> FFile;
};

/// Reads an existing regular file, opened for shared reading, keeping at most limit bytes; throws EFOpenError,
/// or EReadError also when more than limit bytes before the first NUL would be kept.
TFileText ReadFileText(const String& fileName, std::size_t limit);

/// Makes bytes the file's whole content, in place, creating it when missing; throws EFCreateError, EWriteError when
/// the file is as it was (a file that the call made is removed), or EFileDamaged when putting it back failed too.
void WriteWholeFile(const String& fileName, std::string_view bytes);

/// The attributes in the four-byte little-endian form of system.ntfs_attrib and user.cifs.dosattrib; none for any
/// other size.
std::optional<std::uint32_t> ParseNtfsAttrib(std::string_view value);
/// The attributes in the "0x<hex>" text form of user.DOSATTRIB, read up to the first NUL; none when malformed.
std::optional<std::uint32_t> ParseDosAttrib(std::string_view value);
