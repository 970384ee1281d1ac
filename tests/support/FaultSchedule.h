#pragma once

#include "platform/FileCalls.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

/// The file services' system calls, as a schedule names them.
enum class TCall {
    OpenAt,
    Close,
    FStat,
    FStatAt,
    ReadLink,
    FStatFs,
    FGetXattr,
    SetLock,
    Flock,
    PRead,
    Seek,
    PWrite,
    FAllocate,
    FTruncate,
    FDataSync,
    UnlinkAt
};

/// The call's name, for test messages.
const char* CallName(TCall call);

/// What happens to one call: it fails with Error, or, for a read or a write with Short set, moves one byte only.
struct TFault {
    int Error = 0;
    bool Short = false;
};

/// Sends every file call through a schedule that numbers the calls in the order they come and may fault any of
/// them; the calls as they were come back when it goes.
class TFaultSchedule {
public:
    using TDecide = std::function<std::optional<TFault>(std::size_t index, TCall call)>;

    /// decide gives the fault for the call with that index, or none to let it through.
    explicit TFaultSchedule(TDecide decide);
    ~TFaultSchedule();
    TFaultSchedule(const TFaultSchedule&) = delete;
    TFaultSchedule& operator=(const TFaultSchedule&) = delete;

    /// The calls made so far, in order.
    const std::vector<TCall>& Calls() const { return FCalls; }

private:
    std::optional<TFault> Next(TCall call);

    TDecide FDecide;
    std::vector<TCall> FCalls;
    TFileCalls FSaved;
};
