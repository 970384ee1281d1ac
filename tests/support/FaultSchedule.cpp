#include "tests/support/FaultSchedule.h"

#include <algorithm>
#include <cerrno>

namespace {

/// Wraps one call: a fault makes it fail without reaching the system, apart from close, which Linux ends anyway.
template <class R, class... A>
void Wrap(std::function<R(A...)>& call, TCall kind, const std::function<std::optional<TFault>(TCall)>& next) {
    call = [kind, next, real = call](A... args) -> R {
        if (auto fault = next(kind)) {
            if (kind == TCall::Close)
                real(args...);
            errno = fault->Error;
            return static_cast<R>(-1);
        }
        return real(args...);
    };
}

/// Wraps a read or a write, which a short fault lets move one byte.
template <class TBuffer>
void WrapTransfer(std::function<ssize_t(int, TBuffer, size_t, off_t)>& call, TCall kind,
                  const std::function<std::optional<TFault>(TCall)>& next) {
    call = [kind, next, real = call](int fd, TBuffer buffer, size_t count, off_t offset) -> ssize_t {
        if (auto fault = next(kind)) {
            if (fault->Short)
                return real(fd, buffer, std::min<size_t>(count, 1), offset);
            errno = fault->Error;
            return -1;
        }
        return real(fd, buffer, count, offset);
    };
}

} // namespace

const char* CallName(TCall call) {
    static const char* const names[] = {
        "openat", "close", "fstat", "fstatat", "readlinkat", "fstatfs",   "fgetxattr", "fcntl(F_OFD_SETLK)",
        "flock",  "pread", "lseek", "pwrite",  "fallocate",  "ftruncate", "fdatasync", "unlinkat"};
    return names[static_cast<int>(call)];
}

TFaultSchedule::TFaultSchedule(TDecide decide) : FDecide(std::move(decide)), FSaved(FileCalls()) {
    const std::function<std::optional<TFault>(TCall)> next = [this](TCall call) { return Next(call); };
    TFileCalls& calls = FileCalls();
    Wrap(calls.OpenAt, TCall::OpenAt, next);
    Wrap(calls.Close, TCall::Close, next);
    Wrap(calls.FStat, TCall::FStat, next);
    Wrap(calls.FStatAt, TCall::FStatAt, next);
    Wrap(calls.ReadLink, TCall::ReadLink, next);
    Wrap(calls.FStatFs, TCall::FStatFs, next);
    Wrap(calls.FGetXattr, TCall::FGetXattr, next);
    Wrap(calls.SetLock, TCall::SetLock, next);
    Wrap(calls.Flock, TCall::Flock, next);
    WrapTransfer(calls.PRead, TCall::PRead, next);
    Wrap(calls.Seek, TCall::Seek, next);
    WrapTransfer(calls.PWrite, TCall::PWrite, next);
    Wrap(calls.FAllocate, TCall::FAllocate, next);
    Wrap(calls.FTruncate, TCall::FTruncate, next);
    Wrap(calls.FDataSync, TCall::FDataSync, next);
    Wrap(calls.UnlinkAt, TCall::UnlinkAt, next);
}

TFaultSchedule::~TFaultSchedule() { FileCalls() = FSaved; }

std::optional<TFault> TFaultSchedule::Next(TCall call) {
    const std::size_t index = FCalls.size();
    FCalls.push_back(call);
    return FDecide ? FDecide(index, call) : std::nullopt;
}
