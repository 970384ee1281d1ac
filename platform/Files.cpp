#include "platform/Files.h"

#include "platform/Exception.h"
#include "platform/Memory.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The load and the save, the same on every system: which checks come first, what is reserved, what is written
// and in which order, and what is put back when something fails. Only the primitives of TSystemFile differ.

namespace {

const char* const OpenError = "Cannot open file";
const char* const ReadError = "Cannot read file";
const char* const CreateError = "Cannot create file";
const char* const WriteError = "Cannot write file";

/// What a load's read takes from the system at a time: a large file's text goes on in pieces, never held whole here.
constexpr std::size_t ReadPiece = std::size_t(1) << 20;

template <class TError> void RefuseNul(const String& fileName, const char* error) {
    // A NUL would cut the name short at the system boundary and name another file.
    if (fileName.find('\0') != String::npos)
        throw TError(error, EINVAL);
}

bool HasOtherThanNul(const char* bytes, std::size_t count) {
    // A word at a time: a NUL tail can be gigabytes of allocated zeros.
    std::size_t i = 0;
    for (; i + 4 * sizeof(std::uint64_t) <= count; i += 4 * sizeof(std::uint64_t)) {
        std::uint64_t words[4];
        std::memcpy(words, bytes + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0)
            return true;
    }
    return std::any_of(bytes + i, bytes + count, [](char byte) { return byte != '\0'; });
}

/// Whether a byte other than NUL follows offset, the bytes looked at, never kept, and the holes skipped. A file
/// without a size (those of proc and sys can be endless) is read for at most budget bytes, and counts as going on
/// with other bytes beyond them. Where the reading ended goes to reached.
bool RestHasOtherThanNul(TSystemFile& file, std::uint64_t offset, std::uint64_t budget, std::uint64_t& reached) {
    const bool sized = file.Size() != 0;
    std::string buffer(ReadPiece, '\0');
    std::uint64_t read = 0;
    for (;;) {
        const auto data = sized ? file.DataAfter(offset) : std::optional(std::pair(offset, ~std::uint64_t(0)));
        if (!data) {
            // Only holes are left up to the end; the stamp tells whether the end moved.
            reached = std::max(offset, file.Size());
            return false;
        }
        for (offset = data->first; offset < data->second;) {
            if (!sized && read >= budget) {
                reached = offset;
                return true;
            }
            const std::uint64_t left = data->second - offset;
            const std::int64_t got = file.ReadAt(buffer.data(), std::min<std::uint64_t>(buffer.size(), left), offset);
            if (got < 0)
                throw EReadError(ReadError, file.Error());
            if (got == 0) {
                reached = offset;
                return false;
            }
            offset += static_cast<std::uint64_t>(got);
            read += static_cast<std::uint64_t>(got);
            if (HasOtherThanNul(buffer.data(), static_cast<std::size_t>(got))) {
                reached = file.Size() ? file.Size() : offset;
                return true;
            }
        }
    }
}

/// Old bytes that the new ones change, kept for putting back: the piece at Offset.
struct TKeptPiece {
    std::uint64_t Offset = 0;
    std::string_view Bytes;
};

/// Room for the old pieces that a save keeps, in large blocks that a compare reuses: each piece is read into the
/// room after the last one kept, and stays there only where it differs, so that a piece that is the same leaves its
/// room to the next one. A save that changes one line touches a piece or two of it; one that changes every line
/// fills it once, in huge pages, where fresh memory for each piece would be faulted in 4 KB at a time.
class TPieceArena {
public:
    /// Blocks for pieces of the size, as many pieces each as total bytes need, up to a block's worth.
    TPieceArena(std::size_t piece, std::size_t total)
        : FBlockSize(std::clamp<std::size_t>((total + piece - 1) / piece, 1, PiecesPerBlock) * piece) {}

    /// Room for the next piece of size bytes (at most a piece), after the last one kept. Throws std::bad_alloc.
    char* Room(std::size_t size) {
        if (FBlocks.empty() || FUsed + size > FBlocks[FBlock].Size()) {
            if (!FBlocks.empty()) {
                ++FBlock;
                FUsed = 0;
            }
            if (FBlock == FBlocks.size())
                FBlocks.emplace_back(std::max(FBlockSize, size));
        }
        return FBlocks[FBlock].Data() + FUsed;
    }
    /// Keeps the first size bytes of the room last given.
    std::string_view Keep(std::size_t size) {
        const std::string_view kept(FBlocks[FBlock].Data() + FUsed, size);
        FUsed += size;
        return kept;
    }
    /// Makes every room free again, for a compare anew; the blocks stay.
    void Clear() {
        FBlock = 0;
        FUsed = 0;
    }

private:
    /// A block's pieces: of pieces of 1 MB, enough for huge pages, and few enough that a save that changes one
    /// piece of a large file holds little address space for it.
    static constexpr std::size_t PiecesPerBlock = 16;

    const std::size_t FBlockSize;
    std::vector<TByteBuffer> FBlocks;
    std::size_t FBlock = 0;
    std::size_t FUsed = 0;
};

/// How a compare of the old bytes with the new ones ended.
enum class TCompare { Whole, EndedEarly, Failed };

/// How many times a save compares the old bytes before it writes all the new ones: another program that takes no
/// lock can write the file between a compare and the first write.
constexpr int CompareRounds = 2;

/// One save in place: every check before the first byte changes, then the new bytes over the old ones, flushed,
/// and only then the old tail cut off. Until the cut, the old bytes are only those that the new ones overwrote,
/// so only those are kept for putting back: a save's memory goes with the new text, not the old file. Pieces that
/// already hold the new bytes are neither kept nor written: an edit that keeps the text's length is written in its
/// piece alone, one that adds or removes bytes from its piece on, and the pieces before it need no fresh memory.
class TInPlaceSave {
public:
    explicit TInPlaceSave(std::unique_ptr<TSystemFile> file) : FFile(std::move(file)) {}

    void Run(std::string_view bytes, const TSaveRules& rules) {
        FBytes = bytes;
        if (!FFile->MayOverwrite())
            Refuse(FFile->Error());
        if (rules.MayWrite && !rules.MayWrite(Opened(rules)))
            Refuse(0);
        std::uint64_t size = FFile->Created() ? 0 : FFile->Size();
        for (int round = 1;; ++round) {
            FOldSize = size;
            // A save that runs out of space midway could not be sure of space for putting the old bytes back
            // either.
            if (!FFile->HasSpace(bytes.size(), FOldSize))
                Refuse(FFile->Error());
            // Reserving growth first lets a failed reservation leave the file exactly as it was.
            if (bytes.size() > FOldSize && !FFile->Reserve(bytes.size()))
                Refuse(FFile->Error());
            if (FFile->Created())
                break;
            // The stamps around the compare tell whether the file that the compare saw is the one that the first
            // write meets: between the second and that write nothing else is done.
            const TSystemFile::TStamp before = StampOrRefuse();
            // A size that moved since the free space was asked for is compared all the same, so that the pieces kept
            // always hold the old bytes that the last compare saw; the round then counts as one that moved.
            const bool sameSize = before.Size == FOldSize;
            FOldSize = before.Size;
            const TCompare compare = CompareOld();
            if (compare == TCompare::Failed)
                Refuse(FFile->Error());
            // A read that ends before the size is a read failure, whatever the stamp says after it: the bytes
            // beyond are unknown, and a save that took the file for shorter would cut them off when it put the
            // old bytes back. A FUSE file system's kernel side even lowers the size it reports to where such a
            // read ended.
            if (compare == TCompare::EndedEarly)
                Refuse(0);
            const TSystemFile::TStamp after = StampOrRefuse();
            if (after == before && sameSize)
                break;
            // Another program wrote the file meanwhile. After a few rounds the whole new text is written, with no
            // old piece taken for the same as its new one.
            if (round == CompareRounds) {
                FWriteAll = true;
                break;
            }
            size = after.Size;
        }
        if (!(FWriteAll ? WriteAll(FBytes) : WriteChanged()) || !FFile->Flush())
            Undo(FFile->Error());
        // Up to here the old tail is untouched, so that the old bytes kept put the file back whole.
        if (!FFile->Truncate(bytes.size()))
            Undo(FFile->Error());
        // The new bytes have been on disk since the flush above, and the file now holds them alone, as every
        // reader sees it: a flush that fails now only leaves the length's reaching the disk unknown. The old tail
        // is gone by then, so the old file could not come back anyway.
        FFile->Flush();
    }

private:
    /// What the caller is told of the open file: whether it is the guarded one, asked by identity once it is open,
    /// so that no spelling of its name and no link on the way hides it.
    TOpenedFile Opened(const TSaveRules& rules) const {
        TOpenedFile opened;
        opened.Size = FFile->Created() ? 0 : FFile->Size();
        if (!rules.Guarded.empty()) {
            const std::optional<TFileIdentity> guarded = IdentifyFile(rules.Guarded);
            opened.Guarded = guarded && FFile->Identity() == *guarded;
        }
        return opened;
    }

    /// Writes bytes at offset, a long run in pieces, each sent on to the disk as the next one is written.
    bool WriteAt(std::string_view bytes, std::uint64_t offset) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t end = std::min(bytes.size(), done + WriteBackPiece);
            for (const std::size_t start = done; done < end;) {
                const std::int64_t put = FFile->WriteAt(bytes.data() + done, end - done, offset + done);
                if (put < 0)
                    return false;
                FTouched = true;
                done += static_cast<std::size_t>(put);
                if (done == end && end < bytes.size())
                    FFile->StartWriteBack(offset + start, end - start);
            }
        }
        return true;
    }

    bool WriteAll(std::string_view bytes) { return WriteAt(bytes, 0); }

    TSystemFile::TStamp StampOrRefuse() {
        const auto stamp = FFile->Stamp();
        if (!stamp)
            Refuse(FFile->Error());
        return *stamp;
    }

    /// Reads the old bytes that the new ones overwrite in pieces, each compared with the new bytes at the same
    /// offset, and keeps the pieces that differ.
    TCompare CompareOld() {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(FOldSize, FBytes.size()));
        const std::size_t piece = std::max<std::size_t>(ComparePiece, 1);
        if (!FArena)
            FArena.emplace(piece, count);
        FArena->Clear();
        FOld.clear();
        for (FCompared = 0; FCompared < count;) {
            const std::size_t want = std::min(count - FCompared, piece);
            char* room = FArena->Room(want);
            std::size_t got = 0;
            while (got < want) {
                const std::int64_t read = FFile->ReadAt(room + got, want - got, FCompared + got);
                if (read < 0)
                    return TCompare::Failed;
                if (read == 0)
                    return TCompare::EndedEarly;
                got += static_cast<std::size_t>(read);
            }
            if (std::memcmp(room, FBytes.data() + FCompared, want) != 0)
                FOld.push_back({FCompared, FArena->Keep(want)});
            FCompared += want;
        }
        return TCompare::Whole;
    }

    /// The new bytes where they differ from the old ones, and all those beyond the old bytes compared; each run of
    /// neighbouring pieces in one write, as the whole text of a file that changed everywhere.
    bool WriteChanged() {
        std::size_t start = 0, end = 0;
        const auto add = [&](std::size_t offset, std::size_t size) {
            if (end != start && offset != end) {
                if (!WriteAt(FBytes.substr(start, end - start), start))
                    return false;
                start = end = offset;
            }
            if (end == start)
                start = end = offset;
            end += size;
            return true;
        };
        for (const TKeptPiece& old : FOld)
            if (!add(static_cast<std::size_t>(old.Offset), old.Bytes.size()))
                return false;
        if (!add(FCompared, FBytes.size() - FCompared))
            return false;
        return end == start || WriteAt(FBytes.substr(start, end - start), start);
    }

    /// Puts the old bytes back over the new ones and cuts off what the new text added.
    bool PutBack() {
        for (const TKeptPiece& old : FOld)
            if (!WriteAt(old.Bytes, old.Offset))
                return false;
        return FBytes.size() <= FOldSize || FFile->Truncate(FOldSize);
    }

    [[noreturn]] void Undo(int code) {
        if (FFile->Created()) {
            if (!FFile->RemoveCreated())
                throw EFileDamaged(WriteError, code);
        } else if (FTouched) {
            if (!PutBack()) {
                // Neither text can be promised now; one whole text is still better than the new one over the old.
                if (WriteAll(FBytes))
                    FFile->Truncate(FBytes.size());
                throw EFileDamaged(WriteError, code);
            }
            if (!FFile->Flush())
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
    std::string_view FBytes;
    std::optional<TPieceArena> FArena;
    std::vector<TKeptPiece> FOld;
    /// How many of the old bytes were read and compared with the new ones.
    std::size_t FCompared = 0;
    std::uint64_t FOldSize = 0;
    /// Whether the file changed under every compare, so that no piece is known to hold its new bytes.
    bool FWriteAll = false;
    bool FTouched = false;
};

} // namespace

namespace {

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87u, Prime2 = 0xC2B2AE3D27D4EB4Fu, Prime3 = 0x165667B19E3779F9u;

std::uint64_t RotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) { return RotateLeft(lane + word * Prime2, 31) * Prime1; }

} // namespace

void TByteHash::Mix(std::uint64_t word) {
    std::uint64_t& lane = FLanes[(FCount / 8 - 1) % 4];
    lane = Round(lane, word);
}

void TByteHash::Add(const char* bytes, std::size_t count) {
    // A word that the piece before left unfinished is finished first, a byte at a time.
    for (; count != 0 && FCount % 8 != 0; ++bytes, --count) {
        FTail |= std::uint64_t(static_cast<unsigned char>(*bytes)) << (8 * (FCount % 8));
        if (++FCount % 8 == 0)
            Mix(std::exchange(FTail, 0));
    }
    // Four words at a time into four lanes of their own, which the processor mixes side by side.
    for (; count >= 8; bytes += 8, count -= 8) {
        if (count >= 32 && FCount % 32 == 0) {
            std::uint64_t words[4];
            std::memcpy(words, bytes, sizeof words);
            FLanes[0] = Round(FLanes[0], words[0]);
            FLanes[1] = Round(FLanes[1], words[1]);
            FLanes[2] = Round(FLanes[2], words[2]);
            FLanes[3] = Round(FLanes[3], words[3]);
            FCount += 32;
            bytes += 24;
            count -= 24;
            continue;
        }
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        FCount += 8;
        Mix(word);
    }
    for (; count != 0; ++bytes, --count)
        FTail |= std::uint64_t(static_cast<unsigned char>(*bytes)) << (8 * (FCount++ % 8));
}

std::uint64_t TByteHash::Value() const {
    std::uint64_t hash =
        RotateLeft(FLanes[0], 1) + RotateLeft(FLanes[1], 7) + RotateLeft(FLanes[2], 12) + RotateLeft(FLanes[3], 18);
    hash = (hash ^ Round(0, FTail)) * Prime1 + FCount * Prime3;
    // The last steps spread every bit of the lanes over the whole value.
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    hash *= Prime3;
    return hash ^ (hash >> 32);
}

TTextFile::TTextFile(const String& fileName) {
    RefuseNul<EFOpenError>(fileName, OpenError);
    FFile = TSystemFile::OpenForLoad(fileName);
}

TTextFile::~TTextFile() = default;

std::size_t TTextFile::Size() const { return static_cast<std::size_t>(FFile->Size()); }

String TTextFile::Start(std::size_t count) const {
    String bytes(count, '\0');
    std::size_t size = 0;
    while (size < count) {
        const std::int64_t got = FFile->ReadAt(bytes.data() + size, count - size, size);
        if (got < 0)
            throw EReadError(ReadError, FFile->Error());
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    bytes.resize(size);
    return bytes;
}

std::uint64_t TTextFile::TextBound() const {
    const std::uint64_t size = FFile->Size();
    // A file without a size tells nothing of its holes.
    if (size == 0)
        return 0;
    const auto data = FFile->DataAfter(0);
    // A file that starts with a hole starts with a NUL.
    if (!data || data->first != 0)
        return 0;
    const std::uint64_t end = std::min(size, data->second);
    // Data that ends in a NUL, as a NUL tail written out in full does, has the text's end before that: the first
    // NUL is looked for, a read of the text and no more. Text ends in other bytes, and is never read twice here.
    char last = 1;
    if (FFile->ReadAt(&last, 1, end - 1) != 1 || last != '\0')
        return end;
    TByteBuffer piece(static_cast<std::size_t>(std::min<std::uint64_t>(end, ReadPiece)));
    for (std::uint64_t offset = 0; offset < end;) {
        const std::int64_t got = FFile->ReadAt(
            piece.Data(), static_cast<std::size_t>(std::min<std::uint64_t>(piece.Size(), end - offset)), offset);
        // The load's own reads tell of a failure; the bound stays as the data gives it.
        if (got <= 0)
            return end;
        if (const auto* nul = static_cast<const char*>(std::memchr(piece.Data(), '\0', static_cast<std::size_t>(got))))
            return offset + static_cast<std::uint64_t>(nul - piece.Data());
        offset += static_cast<std::uint64_t>(got);
    }
    return end;
}

bool TTextFile::Unchanged(const TNulReport& read) const {
    // A read that ends before the size seen at open met a file cut short meanwhile, or a file system whose reads
    // end early: either way, not the whole file.
    return (FFile->Size() == 0 || read.Reached == FFile->Size()) && FFile->Unchanged();
}

TTextPass::TTextPass(const TTextFile& file)
    : FFile(*file.FFile),
      // Room for the whole of a small file and a byte to see its end, uncleared: most hosts files are a few KB.
      FRoom(static_cast<std::size_t>(std::clamp<std::uint64_t>(FFile.Size() + 1, 4096, ReadPiece))),
      FBuffer(new char[FRoom]) {}

TTextPass::~TTextPass() = default;

bool TTextPass::Next(std::string_view& piece, std::size_t most) {
    if (FEnded)
        return false;
    const std::int64_t got = FFile.ReadAt(FBuffer.get(), std::clamp<std::size_t>(most, 1, FRoom), FOffset);
    if (got < 0)
        throw EReadError(ReadError, FFile.Error());
    FEnded = got == 0;
    FOffset += static_cast<std::uint64_t>(got);
    FReport.Reached = FOffset;
    const auto count = static_cast<std::size_t>(got);
    const auto* nul = static_cast<const char*>(std::memchr(FBuffer.get(), '\0', count));
    const std::size_t before = nul ? static_cast<std::size_t>(nul - FBuffer.get()) : count;
    if (nul) {
        FEnded = true;
        FReport.HasNul = true;
        FOtherAfterNul = HasOtherThanNul(nul + 1, count - before - 1);
    }
    piece = std::string_view(FBuffer.get(), before);
    FHash.Add(piece.data(), piece.size());
    return before != 0;
}

TNulReport TTextPass::Finish(std::uint64_t upTo) {
    FReport.Hash = FHash.Value();
    if (FReport.HasNul) {
        FReport.Cut =
            FOtherAfterNul || RestHasOtherThanNul(FFile, FOffset, upTo - std::min(upTo, FOffset), FReport.Reached);
        if (FReport.Cut && FFile.Size() != 0)
            FReport.Reached = FFile.Size();
    }
    return FReport;
}

void WriteWholeFile(const String& fileName, std::string_view bytes, const TSaveRules& rules) {
    RefuseNul<EFCreateError>(fileName, CreateError);
    TInPlaceSave(TSystemFile::OpenForSave(fileName, rules)).Run(bytes, rules);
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
