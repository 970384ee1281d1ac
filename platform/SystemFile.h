#pragma once

#include "platform/AnsiString.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

// The file primitives that each system's folder (posix/, win32/) gives the shared load and save of Files.cpp, which
// alone decides their order; only the platform library includes it.

/// A file opened by a load or a save, closed when it goes. A call that fails leaves the system's error number
/// (errno, or the code of GetLastError) in Error(); 0 where the file services refused on their own.
class TSystemFile {
public:
    ~TSystemFile();
    TSystemFile(const TSystemFile&) = delete;
    TSystemFile& operator=(const TSystemFile&) = delete;

    /// Opens the existing regular file for reading, shared with other readers only; throws EFOpenError.
    static std::unique_ptr<TSystemFile> OpenForLoad(const String& fileName);
    /// Opens the regular file for reading and writing without sharing, creating it when missing; throws
    /// EFCreateError, or EFileDamaged when a file it made could not be removed again. For root on Linux the whole
    /// name is walked, through the links that root may trust and those that lead to the rules' trusted folder; on
    /// Windows an elevated save refuses the guarded file where it lies elsewhere than the guarded name says.
    static std::unique_ptr<TSystemFile> OpenForSave(const String& fileName, const TSaveRules& rules);

    /// The size as last seen.
    std::uint64_t Size() const { return FSize; }
    /// Whether OpenForSave made the file.
    bool Created() const { return FCreated; }
    int Error() const { return FError; }
    /// The file's identity, once the open or MayOverwrite has asked for it.
    TFileIdentity Identity() const { return {FVolume, FIndex}; }

    /// Whether a save may write over the file: it is still the named file, and the attributes of a file that was
    /// there allow it.
    bool MayOverwrite();
    /// Whether the volume has space for writing newSize bytes over oldSize and a margin beyond.
    bool HasSpace(std::uint64_t newSize, std::uint64_t oldSize);
    /// Reserves space for size bytes without changing the file's size or bytes; true where the system cannot.
    bool Reserve(std::uint64_t size);
    /// Reads up to count bytes at offset: the count read, 0 at the end, -1 on failure.
    std::int64_t ReadAt(char* buffer, std::size_t count, std::uint64_t offset);
    /// The bytes that a range of data at or after offset spans, start and end, with the holes before it skipped;
    /// none when only holes follow. Where the system cannot tell, everything from offset on.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> DataAfter(std::uint64_t offset);
    /// Whether the file still has the size and change time that it had when OpenForLoad opened it, and its name
    /// still leads to it.
    bool Unchanged();

    /// What tells a change of the file's bytes: its size, the times of its last change and write, and its identity.
    struct TStamp {
        std::uint64_t Size = 0;
        std::int64_t Changed = 0;
        std::int64_t Written = 0;
        std::uint64_t Volume = 0;
        std::uint64_t Index = 0;
        bool operator==(const TStamp&) const = default;
    };
    /// The file's stamp now; none when it cannot be asked for.
    std::optional<TStamp> Stamp();
    /// Writes up to count bytes at offset: the count written, at least 1, or -1 on failure (a write that moves
    /// nothing found the volume full).
    std::int64_t WriteAt(const char* buffer, std::size_t count, std::uint64_t offset);
    /// Cuts or extends the file to size bytes.
    bool Truncate(std::uint64_t size);
    /// Sends count bytes at offset on their way to the disk without waiting for them, where the system can; the
    /// flush still puts them there, and tells of any failure.
    void StartWriteBack(std::uint64_t offset, std::uint64_t count);
    /// Puts the file's bytes on the disk.
    bool Flush();
    /// Removes the file that OpenForSave made, unless its name leads to another file by now; false when it could
    /// not be removed.
    bool RemoveCreated();

private:
    TSystemFile() = default;
    bool Fail();

    std::intptr_t FHandle = -1; ///< the descriptor, or the HANDLE's value
    /// The folder that the name was resolved in, where a save walked it (Linux); -1 for the working folder.
    std::intptr_t FFolder = -1;
    String FName;
    TStamp FOpened;
    std::uint64_t FSize = 0;
    /// The file's identity once known: device and inode, or volume serial number and file index.
    std::uint64_t FVolume = 0;
    std::uint64_t FIndex = 0;
    bool FIdentified = false;
    bool FCreated = false;
    int FError = 0;
};
