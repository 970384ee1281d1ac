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
// attributes. On Linux sharing is kept with two locks over the whole file, an open-file-description lock and a BSD
// lock, as other programs take one or the other: advisory, so they hold between copies of this program and other
// programs that lock, not against every program; a file system that cannot lock at all lets loads and saves go on
// without sharing.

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

/// What a read tells of a file's NULs, and how far it went.
struct TNulReport {
    /// Whether the file holds a NUL at all.
    bool HasNul = false;
    /// Whether a byte other than NUL follows the first NUL, so that the text is not all the file has to say; also
    /// when a file without a size went on beyond the limit, all NULs so far.
    bool Cut = false;
    /// The offset where the reading ended: the file's end, as far as the read could tell.
    std::uint64_t Reached = 0;
    /// A hash of the bytes before the first NUL, so that two reads that saw the same lengths and stamps can still
    /// tell whether they saw the same bytes: a writer through a shared mapping moves neither size nor times.
    std::uint64_t Hash = 0;
};

class TSystemFile;

/// A running hash of bytes that come in pieces: the same bytes give the same value however they are cut. Cheap
/// enough to go along with every read of a file, and meant to tell a change, not to withstand one made to match.
class TByteHash {
public:
    /// Takes in count more bytes.
    void Add(const char* bytes, std::size_t count);
    /// The hash of all the bytes taken in so far, their count included.
    std::uint64_t Value() const;

private:
    void Mix(std::uint64_t word);

    std::uint64_t FLanes[4] = {0x60EA27EEADC0B5D6u, 0xC2B2AE3D27D4EB4Fu, 0, 0x61C8864E7A143579u};
    std::uint64_t FCount = 0;
    /// The bytes of a word that is not whole yet, the first in the lowest byte.
    std::uint64_t FTail = 0;
};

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
    /// Up to count bytes from the start, fewer where the file ends first, NULs and all; throws EReadError.
    String Start(std::size_t count) const;
    /// The offset by which the text has met its first NUL at the latest: the end of the data that the file starts
    /// with where the system tells its holes (a hole reads as NULs), the size otherwise; where that data ends in a
    /// NUL, the first NUL itself, found by reading up to it. A read that fails leaves the bound where the data ends.
    std::uint64_t TextBound() const;
    /// Whether the file is as it was when it was opened, and the read that gave the report saw all of it: its
    /// size and change time are the same, its name still leads to it, and the read ended at its size (a file of
    /// size 0 may end anywhere). false means that another program changed the file while it was read.
    bool Unchanged(const TNulReport& read) const;

private:
    friend class TTextPass;
    std::unique_ptr<TSystemFile> FFile;
};

/// One reading of a TTextFile from its first byte: the bytes before the first NUL a piece at a time, and then what
/// follows that NUL.
class TTextPass {
public:
    explicit TTextPass(const TTextFile& file);
    ~TTextPass();
    TTextPass(const TTextPass&) = delete;
    TTextPass& operator=(const TTextPass&) = delete;

    /// The next of the bytes before the first NUL into piece, never empty, at most most of them (at least one) and
    /// 1 MB, valid until the next call; false once none are left, at the first NUL or the end. Throws EReadError.
    bool Next(std::string_view& piece, std::size_t most);
    /// Once Next gave false: what the pass tells of the file's NULs and where it ended. Past the first NUL the bytes
    /// are looked at, never kept, and the holes skipped; a file without a size is read no further than its first
    /// upTo bytes, and counts as going on with other bytes beyond them. Throws EReadError.
    TNulReport Finish(std::uint64_t upTo);

private:
    TSystemFile& FFile;
    std::size_t FRoom;
    std::unique_ptr<char[]> FBuffer;
    std::uint64_t FOffset = 0;
    TNulReport FReport;
    TByteHash FHash;
    bool FEnded = false;
    /// Whether the piece that held the first NUL held other bytes after it.
    bool FOtherAfterNul = false;
};

/// How much of a long write WriteWholeFile makes before it sends that much on its way to the disk while it writes
/// the rest, so that the flush after the last write waits for less.
inline std::size_t WriteBackPiece = std::size_t(16) << 20;

/// How many of the old bytes a save reads and compares with the new ones at a time: a piece that differs is kept
/// for putting back and written, a piece that is the same is neither.
inline std::size_t ComparePiece = std::size_t(1) << 20;

/// A file's identity on its system, the same by whatever name it is reached: device and inode, or volume serial
/// number and file index.
struct TFileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const TFileIdentity&) const = default;
};

/// The identity of the file that the name leads to now, links followed; none where it leads to none or the system
/// cannot tell. Nothing is opened for reading or writing, so a device is not set going.
std::optional<TFileIdentity> IdentifyFile(const String& fileName);

/// What a save found once it had the file open, for its caller to judge before any byte changes.
struct TOpenedFile {
    /// Whether the file is the one that TSaveRules::Guarded leads to.
    bool Guarded = false;
    /// The bytes that the file holds; 0 for a file that the save made.
    std::uint64_t Size = 0;
};

/// What a save is told beyond the name.
struct TSaveRules {
    /// A folder that root's save on Linux takes as it is reached, links and all, however a name comes to it: the
    /// drive, which the user set. Empty for none.
    String TrustedFolder;
    /// The name of the one file that a save treats apart, known by its identity however the saved name reaches it:
    /// the hosts file. On Windows an elevated save refuses it where it lies elsewhere than this name says. Empty for
    /// none.
    String Guarded;
    /// Judges the opened file before any byte changes; false refuses the save. None lets every file be written.
    std::function<bool(const TOpenedFile&)> MayWrite;
};

/// Makes bytes the file's whole content, in place, creating it when missing; throws EFCreateError, EWriteError when
/// the file is as it was (a file that the call made is removed), or EFileDamaged when putting it back failed too.
/// Its memory and time go with the length of bytes, whatever the old file's size. For root on Linux the whole name
/// is walked from the root folder (or the working folder), following only the links that root may trust.
void WriteWholeFile(const String& fileName, std::string_view bytes, const TSaveRules& rules = {});

/// The attributes in the four-byte little-endian form of system.ntfs_attrib and user.cifs.dosattrib; none for any
/// other size.
std::optional<std::uint32_t> ParseNtfsAttrib(std::string_view value);
/// The attributes in the "0x<hex>" text form of user.DOSATTRIB, read up to the first NUL; none when malformed.
std::optional<std::uint32_t> ParseDosAttrib(std::string_view value);
