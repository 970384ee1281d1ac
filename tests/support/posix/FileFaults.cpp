#include "tests/support/FileFaults.h"
#include "tests/support/FaultSchedule.h"

#include <cerrno>
#include <initializer_list>
#include <utility>

namespace {

TFileStep StepOf(TCall call) {
    switch (call) {
    case TCall::OpenAt:
        return TFileStep::Open;
    case TCall::Close:
        return TFileStep::Close;
    case TCall::FStat:
    case TCall::FStatAt:
    case TCall::ReadLink:
    case TCall::FGetXattr:
        return TFileStep::Inspect;
    case TCall::FStatFs:
        return TFileStep::Room;
    case TCall::SetLock:
    case TCall::Flock:
        return TFileStep::Lock;
    case TCall::PRead:
    case TCall::Seek:
        return TFileStep::Read;
    case TCall::PWrite:
        return TFileStep::Write;
    case TCall::FAllocate:
        return TFileStep::Reserve;
    case TCall::FTruncate:
        return TFileStep::Truncate;
    case TCall::FDataSync:
        return TFileStep::Flush;
    case TCall::UnlinkAt:
        return TFileStep::Remove;
    }
    return TFileStep::Inspect;
}

TCall SystemCall(const TFileCall& call) { return static_cast<TCall>(call.System); }

} // namespace

/// The calls go through the schedule of every POSIX file call.
struct TFileFaults::TSeam {
    explicit TSeam(TFaultSchedule::TDecide decide) : Schedule(std::move(decide)) {}
    TFaultSchedule Schedule;
};

TFileFaults::TFileFaults(TDecide decide) : FDecide(std::move(decide)) {
    FSeam = std::make_unique<TSeam>([this](std::size_t, TCall call) -> std::optional<TFault> {
        const auto fault = Next({StepOf(call), static_cast<int>(call)});
        const bool transfer = call == TCall::PRead || call == TCall::PWrite;
        if (!fault || (fault->Short && !transfer))
            return std::nullopt;
        return TFault{fault->Code, fault->Short};
    });
}

TFileFaults::~TFileFaults() = default;

std::string CallName(const TFileCall& call) { return CallName(SystemCall(call)); }

std::vector<TSystemFault> FaultsOf(const TFileCall& call) {
    // EINTR can strike every call, which is then made again.
    std::vector<TSystemFault> faults{FailureOf(EINTR, true)};
    auto add = [&](std::initializer_list<int> errors, bool goesOn = false) {
        for (int error : errors)
            faults.push_back(FailureOf(error, goesOn));
    };
    switch (SystemCall(call)) {
    case TCall::OpenAt:
        add({EIO, ENOSPC, EDQUOT, EINVAL});
        break;
    case TCall::Close:
        // Linux frees the descriptor whatever close reports, and the bytes are on disk before it comes.
        add({EIO, ENOSPC, EDQUOT}, true);
        break;
    case TCall::FStat:
    case TCall::FStatAt:
    case TCall::ReadLink:
    case TCall::FStatFs:
    case TCall::UnlinkAt:
        add({EIO});
        break;
    case TCall::FGetXattr:
        add({EIO});
        // A file system without extended attributes has no Windows attributes to refuse a save.
        add({EOPNOTSUPP}, true);
        break;
    case TCall::SetLock:
        // Another copy holds the file.
        faults.push_back(FailureOf(EAGAIN));
        faults.back().LeavesMadeFile = true;
        // A file system that cannot lock lets the save go on without sharing.
        add({ENOLCK, EINVAL, EOPNOTSUPP}, true);
        break;
    case TCall::Flock:
        // Another program holds a BSD lock on the file.
        faults.push_back(FailureOf(EWOULDBLOCK));
        faults.back().LeavesMadeFile = true;
        add({ENOLCK, EINVAL, EOPNOTSUPP}, true);
        break;
    case TCall::PRead:
        add({EIO});
        faults.push_back(ShortTransfer());
        break;
    case TCall::Seek:
        // A file system that cannot tell its holes from its data is read whole.
        add({EIO, EINVAL}, true);
        break;
    case TCall::PWrite:
        add({EIO, ENOSPC, EFBIG, EDQUOT});
        faults.push_back(ShortTransfer());
        break;
    case TCall::FAllocate:
        add({EIO, ENOSPC, EFBIG, EDQUOT});
        // A file system that cannot reserve lets the save go on without.
        add({EOPNOTSUPP}, true);
        break;
    case TCall::FTruncate:
        add({EIO, EFBIG, EINVAL});
        break;
    case TCall::FDataSync:
        add({EIO, ENOSPC, EDQUOT, EINVAL});
        break;
    }
    return faults;
}

TSystemFault EverydayFault(const TFileCall& call) { return FailureOf(EIO, SystemCall(call) == TCall::Close); }

int UnsupportedCode() { return EOPNOTSUPP; }
