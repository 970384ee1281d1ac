#include "tests/support/FileFaults.h"

#include "platform/FileCalls.h"
#include "platform/ScopedOverride.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

#ifdef _WIN32
/// The error of a call that fails for a reason that the file services do not handle.
constexpr int EverydayCode = ERROR_GEN_FAILURE;
constexpr int UnsupportedError = ERROR_NOT_SUPPORTED;
void SetSystemError(int code) { SetLastError(static_cast<DWORD>(code)); }
#else
constexpr int EverydayCode = EIO;
constexpr int UnsupportedError = EOPNOTSUPP;
void SetSystemError(int code) { errno = code; }
#endif

#define PLOMRIK_SPREAD(...) __VA_ARGS__
#define PLOMRIK_SKIP(...)

/// The calls of the list that a test can fail, in its order.
enum class TCallId {
#define PLOMRIK_CALL_ID(Name, ...) Name,
    PLOMRIK_FILE_CALLS(PLOMRIK_CALL_ID, PLOMRIK_SKIP)
#undef PLOMRIK_CALL_ID
};

/// How a fault meets a call (the list's Kind).
enum class TCallKind { Plain, Transfer, Release };

/// One row of the list, as the tests read it.
struct TCallRow {
    const char* Text;
    TFileStep Step;
    std::vector<int> Fails;
    std::vector<int> GoesOn;
    int Held;
    int Reports;
    TCallKind Kind;
};

const TCallRow Rows[] = {
#define PLOMRIK_CALL_ROW(Name, Signature, System, Step, Text, Failure, Fails, GoesOn, Held, Reports, Kind)             \
    {Text, TFileStep::Step, {PLOMRIK_SPREAD Fails}, {PLOMRIK_SPREAD GoesOn}, Held, Reports, TCallKind::Kind},
    PLOMRIK_FILE_CALLS(PLOMRIK_CALL_ROW, PLOMRIK_SKIP)
#undef PLOMRIK_CALL_ROW
};

const TCallRow& RowOf(const TFileCall& call) { return Rows[call.System]; }

using TNext = std::function<std::optional<TSystemFault>(TCallId)>;

/// Sends one call through the schedule: a fault makes it fail without reaching the system, apart from a call that
/// ends what it is given, which the system ends anyway; a short transfer moves one byte of a read or a write.
template <TCallKind Kind, class R, class... A>
void Wrap(std::function<R(A...)>& call, TCallId id, std::type_identity_t<R> failure, const TNext& next) {
    call = [id, failure, next, real = call](A... args) -> R {
        const std::optional<TSystemFault> fault = next(id);
        const bool moves = fault && (fault->Short || fault->EndsEarly);
        if (!fault || (moves && Kind != TCallKind::Transfer))
            return real(args...);
        if constexpr (Kind == TCallKind::Transfer) {
            if (moves) {
                // The count is the third argument of every read and write; a read of no bytes finds the end.
                using TCount = std::tuple_element_t<2, std::tuple<A...>>;
                std::tuple<A...> shortened(args...);
                std::get<2>(shortened) = std::min<TCount>(std::get<2>(shortened), fault->Short ? 1 : 0);
                return std::apply(real, shortened);
            }
        }
        if constexpr (Kind == TCallKind::Release)
            real(args...);
        SetSystemError(fault->Code);
        return failure;
    };
}

} // namespace

/// The calls in use as they were before the schedule wrapped them, put back when it goes.
struct TFileFaults::TRestore {
    TScopedOverride<TFileCalls> Calls{FileCalls()};
};

TFileFaults::TFileFaults(TDecide decide) : FDecide(std::move(decide)), FRestore(std::make_unique<TRestore>()) {
    TFileCalls& calls = FileCalls();
    const TNext next = [this](TCallId id) {
        const int index = static_cast<int>(id);
        return Next({Rows[index].Step, index});
    };
#define PLOMRIK_CALL_WRAP(Name, Signature, System, Step, Text, Failure, Fails, GoesOn, Held, Reports, Kind)            \
    Wrap<TCallKind::Kind>(calls.Name, TCallId::Name, Failure, next);
    PLOMRIK_FILE_CALLS(PLOMRIK_CALL_WRAP, PLOMRIK_SKIP)
#undef PLOMRIK_CALL_WRAP
}

TFileFaults::TFileFaults(std::vector<TFileFault> faults) : TFileFaults(DescribedFaults(std::move(faults))) {}

TFileFaults::~TFileFaults() = default;

std::optional<TSystemFault> TFileFaults::Next(const TFileCall& call) {
    const std::size_t index = FCalls.size();
    FCalls.push_back(call);
    return FDecide ? FDecide(index, call) : std::nullopt;
}

TFileFaults::TDecide DescribedFaults(std::vector<TFileFault> faults) {
    auto counts = std::make_shared<std::map<TFileStep, std::size_t>>();
    return [faults = std::move(faults), counts](std::size_t, const TFileCall& call) -> std::optional<TSystemFault> {
        const std::size_t nth = ++(*counts)[call.Step];
        for (const TFileFault& fault : faults) {
            if (fault.Step != call.Step || nth < fault.Nth || (nth > fault.Nth && !fault.Onward))
                continue;
            switch (fault.Effect) {
            case TFaultEffect::Fails:
                return EverydayFault(call);
            case TFaultEffect::Short:
                return ShortTransfer();
            case TFaultEffect::Unsupported:
                return FailureOf(UnsupportedCode());
            case TFaultEffect::EndsEarly:
                return EarlyEnd();
            }
        }
        return std::nullopt;
    };
}

std::string CallName(const TFileCall& call) { return RowOf(call).Text; }

bool MovesBytes(const TFileCall& call) { return RowOf(call).Kind == TCallKind::Transfer; }

TSystemFault FailureOf(int code, bool goesOn) {
    TSystemFault fault;
    fault.Code = code;
    fault.GoesOn = goesOn;
    return fault;
}

TSystemFault ShortTransfer() {
    TSystemFault fault;
    fault.Short = true;
    fault.GoesOn = true;
    return fault;
}

TSystemFault EarlyEnd() {
    TSystemFault fault;
    fault.EndsEarly = true;
    return fault;
}

std::string Describe(const TSystemFault& fault) {
    if (fault.Short)
        return "one byte moved";
    if (fault.EndsEarly)
        return "the end found early";
    return "error " + std::to_string(fault.Code) + (fault.GoesOn ? " (gone on from)" : "");
}

std::vector<TSystemFault> FaultsOf(const TFileCall& call) {
    const TCallRow& row = RowOf(call);
    std::vector<TSystemFault> faults;
    const auto fail = [&](int code) {
        faults.push_back(FailureOf(code));
        if (row.Reports != 0)
            faults.back().Reports = row.Reports;
    };
    for (int code : row.Fails)
        fail(code);
    if (row.Held != 0) {
        fail(row.Held);
        faults.back().LeavesMadeFile = true;
    }
    for (int code : row.GoesOn)
        faults.push_back(FailureOf(code, true));
    if (row.Kind == TCallKind::Transfer)
        faults.push_back(ShortTransfer());
    return faults;
}

TSystemFault EverydayFault(const TFileCall& call) {
    for (const TSystemFault& fault : FaultsOf(call))
        if (fault.Code == EverydayCode && !fault.Short)
            return fault;
    return FailureOf(EverydayCode);
}

int UnsupportedCode() { return UnsupportedError; }
