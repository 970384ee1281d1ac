#include "platform/Files.h"

#include "platform/Exception.h"
#include "platform/Memory.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

// The load and the save, the same on every system: which checks come first, what is reserved, what is written
// and in which order, and what is put back when something fails. Only the primitives of TSystemFile differ.

namespace {

const char* const OpenError = "Cannot open file";
const char* const ReadError = "Cannot read file";
const char* const CreateError = "Cannot create file";
const char* const WriteError = "Cannot write file";

/// What a read takes from the system at a time: a large file's text goes on in pieces, never held whole here.
constexpr std::size_t ReadPiece = std::size_t(1) << 20;

template <class TError> void RefuseNul(const String& fileName, const char* error) {
    // A NUL would cut the name short at the system boundary and name another file.
    if (fileName.find('\0') != String::npos)
        throw TError(error, EINVAL);
}

bool HasOtherThanNul(const char* bytes, std::size_t count) {
    return std::any_of(bytes, bytes + count, [](char byte) { return byte != '\0'; });
}

/// Whether a byte other than NUL follows offset; the bytes are looked at, never kept.
bool RestHasOtherThanNul(TSystemFile& file, std::uint64_t offset) {
    std::string buffer(64 << 10, '\0');
    for (;;) {
        const std::int64_t got = file.ReadAt(buffer.data(), buffer.size(), offset);
        if (got < 0)
            throw EReadError(ReadError, file.Error());
        if (got == 0)
            return false;
        if (HasOtherThanNul(buffer.data(), static_cast<std::size_t>(got)))
            return true;
        offset += static_cast<std::uint64_t>(got);
    }
}

/// Reads from the start, handing on the bytes before the first NUL a piece at a time; throws EReadError, also as
/// soon as more than limit bytes would be handed on.
TNulReport ReadPiecesUpToNul(TSystemFile& file, std::size_t limit, const std::function<void(std::string_view)>& piece) {
    TNulReport report;
    // Room for the whole of a small file and a byte to see its end, uncleared: most hosts files are a few KB.
    const std::size_t room = std::clamp<std::uint64_t>(file.Size() + 1, 4096, ReadPiece);
    const std::unique_ptr<char[]> buffer(new char[room]);
    std::size_t kept = 0;
    std::uint64_t offset = 0;
    for (;;) {
        // One byte over the limit tells a text that is too large; no more of it is read.
        const std::size_t want = limit - kept < room ? limit - kept + 1 : room;
        const std::int64_t got = file.ReadAt(buffer.get(), want, offset);
        if (got < 0)
            throw EReadError(ReadError, file.Error());
        if (got == 0)
            return report;
        offset += static_cast<std::uint64_t>(got);
        const auto count = static_cast<std::size_t>(got);
        const auto* nul = static_cast<const char*>(std::memchr(buffer.get(), '\0', count));
        const std::size_t before = nul ? static_cast<std::size_t>(nul - buffer.get()) : count;
        if (before > limit - kept)
            throw EReadError("Text too large", EFBIG);
        kept += before;
        piece(std::string_view(buffer.get(), before));
        if (nul) {
            report.HasNul = true;
            report.Cut = HasOtherThanNul(nul + 1, count - before - 1) || RestHasOtherThanNul(file, offset);
            return report;
        }
    }
}

/// Every byte from the start to the end; expected is the size as last seen.
bool ReadAll(TSystemFile& file, TByteBuffer& content, std::size_t expected) {
    // A byte more than expected, so that a file grown meanwhile shows at once.
    content = TByteBuffer(expected + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == content.Size())
            content.Grow(content.Size() * 2);
        const std::int64_t got = file.ReadAt(content.Data() + size, content.Size() - size, size);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    content.Shrink(size);
    return true;
}

/// One save in place: every check before the first byte changes, then the new bytes, and on failure the old ones
/// back, or the file that it made removed.
class TInPlaceSave {
public:
    explicit TInPlaceSave(std::unique_ptr<TSystemFile> file) : FFile(std::move(file)) {}

    void Run(std::string_view bytes) {
        if (!FFile->MayOverwrite())
            Refuse(FFile->Error());
        TByteBuffer old;
        if (!FFile->Created() && !ReadAll(*FFile, old, static_cast<std::size_t>(FFile->Size())))
            Refuse(FFile->Error());
        // A save that runs out of space midway could not be sure of room for putting the old bytes back either.
        if (!FFile->HasRoom(bytes.size(), old.Size()))
            Refuse(FFile->Error());
        // Reserving growth first lets a failed reservation leave the file exactly as it was.
        if (bytes.size() > old.Size() && !FFile->Reserve(bytes.size()))
            Refuse(FFile->Error());
        if (!Replace(bytes))
            Undo(old.View(), FFile->Error());
        // The bytes are on disk once the flush has succeeded, so what closing reports no longer matters.
    }

private:
    bool WriteAll(std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::int64_t put = FFile->WriteAt(bytes.data() + done, bytes.size() - done, done);
            if (put < 0)
                return false;
            FTouched = true;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }

    /// Writes bytes over the file from the start and cuts it to their length, on disk when it returns true.
    bool Replace(std::string_view bytes) {
        if (!WriteAll(bytes))
            return false;
        if (!FFile->Truncate(bytes.size()))
            return false;
        FTouched = true;
        return FFile->Flush();
    }

    [[noreturn]] void Undo(std::string_view old, int code) {
        if (FFile->Created()) {
            if (!FFile->RemoveCreated())
                throw EFileDamaged(WriteError, code);
        } else if (FTouched && !Replace(old)) {
            throw EFileDamaged(WriteError, code);
        }
        throw EWriteError(WriteError, code);
    }

    [[noreturn]] void Refuse(int code) {
        if (FFile->Created() && !FFile->RemoveCreated())
            throw EFileDamaged(CreateError, code);
        throw EFCreateError(CreateError, code);
    }

    std::unique_ptr<TSystemFile> FFile;
    bool FTouched = false;
};

} // namespace

TTextFile::TTextFile(const String& fileName) {
    RefuseNul<EFOpenError>(fileName, OpenError);
    FFile = TSystemFile::OpenForLoad(fileName);
}

TTextFile::~TTextFile() = default;

std::size_t TTextFile::Size() const { return static_cast<std::size_t>(FFile->Size()); }

TNulReport TTextFile::Read(std::size_t limit, const std::function<void(std::string_view)>& piece) const {
    return ReadPiecesUpToNul(*FFile, limit, piece);
}

TFileText ReadFileText(const String& fileName, std::size_t limit) {
    const TTextFile file(fileName);
    TFileText result;
    result.Text.reserve(std::min(file.Size(), limit));
    static_cast<TNulReport&>(result) = file.Read(limit, [&](std::string_view piece) { result.Text.append(piece); });
    return result;
}

void WriteWholeFile(const String& fileName, std::string_view bytes) {
    RefuseNul<EFCreateError>(fileName, CreateError);
    TInPlaceSave(TSystemFile::OpenForSave(fileName)).Run(bytes);
}

std::optional<std::uint32_t> ParseNtfsAttrib(std::string_view value) {
    if (value.size() != 4)
        return std::nullopt;
    std::uint32_t attributes = 0;
    for (int i = 3; i >= 0; --i)
        attributes = (attributes << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(i)]);
    return attributes;
}

std::optional<std::uint32_t> ParseDosAttrib(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X') || value.size() > 10)
        return std::nullopt;
    std::uint32_t attributes = 0;
    for (char c : value.substr(2)) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        attributes = (attributes << 4) | static_cast<std::uint32_t>(digit);
    }
    return attributes;
}
