// The save under fuzzed fault schedules and piece sizes: whatever the old and new bytes and whichever calls fail
// with whichever errors, a save either returns with the new bytes in the file, or throws with the old bytes in place
// (no file, where it made one). Only when a second failure struck while the old bytes were being put back may it throw
// EFileDamaged instead.
#include "fuzz/Check.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/ScopedOverride.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace {

const int Errors[] = {EIO, ENOSPC, EFBIG, EDQUOT, EINTR, EAGAIN, ENOLCK, EINVAL, EOPNOTSUPP, ENODATA, ERANGE};

std::optional<std::string> Content(const std::string& path) {
    if (!std::filesystem::exists(path))
        return std::nullopt;
    return ReadBytes(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TTempDir dir;
    const std::string path = dir.File("hosts");
    FuzzedDataProvider input(data, size);

    std::optional<std::string> old;
    if (input.ConsumeBool())
        old = input.ConsumeRandomLengthString(1 << 16);
    const std::string bytes = input.ConsumeRandomLengthString(1 << 16);
    std::map<std::size_t, TSystemFault> faults;
    for (int count = input.ConsumeIntegralInRange(0, 4); count > 0; --count) {
        const auto index = input.ConsumeIntegralInRange<std::size_t>(0, 40);
        faults[index] =
            input.ConsumeIntegralInRange(0, 5) == 0 ? ShortTransfer() : FailureOf(input.PickValueInArray(Errors));
    }

    // Pieces of a few bytes, so that inputs of a few KB have pieces that are kept, runs of neighbouring pieces and
    // a write from the first changed piece on, as files of many MB do with pieces of 1 MB.
    TScopedOverride comparePiece(ComparePiece, input.ConsumeIntegralInRange<std::size_t>(1, 256));
    TScopedOverride writeBackPiece(WriteBackPiece, input.ConsumeIntegralInRange<std::size_t>(1, 1 << 12));

    std::filesystem::remove(path);
    if (old)
        WriteBytes(path, *old);

    int failures = 0;
    bool createdThenHeld = false;
    bool threw = false, damaged = false;
    {
        TFileFaults schedule([&](std::size_t index, const TFileCall& call) -> std::optional<TSystemFault> {
            auto found = faults.find(index);
            if (found == faults.end())
                return std::nullopt;
            const TSystemFault& fault = found->second;
            if (fault.Short && !MovesBytes(call))
                return std::nullopt;
            if (!fault.Short && fault.Code != EINTR)
                ++failures;
            // A file made here and then found locked by another copy, with either kind of lock, is left to it.
            if (!old && call.Step == TFileStep::Lock && fault.Code == EAGAIN && !fault.Short)
                createdThenHeld = true;
            return fault;
        });
        try {
            WriteWholeFile(path, bytes);
        } catch (const EFileError& error) {
            threw = true;
            damaged = dynamic_cast<const EFileDamaged*>(&error) != nullptr;
        }
    }

    const std::optional<std::string> now = Content(path);
    if (!threw) {
        Check(now == bytes, "the save returned but the file does not hold the new bytes");
    } else if (!damaged) {
        Check(failures > 0, "the save threw though every fault was one that is only to be retried");
        const std::optional<std::string> expected = createdThenHeld && !old ? std::optional<std::string>("") : old;
        Check(now == expected, "the save threw but the file does not hold what it held");
    } else {
        // Old bytes that were written back but could not be flushed may still read as they were: whether they
        // reach the disk is unknown, so the save says damaged all the same.
        Check(failures > 1, "the file was called damaged after a single failure");
    }
    return 0;
}
