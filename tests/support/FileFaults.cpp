#include "tests/support/FileFaults.h"

#include <map>
#include <memory>
#include <utility>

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
            }
        }
        return std::nullopt;
    };
}

const char* StepName(TFileStep step) {
    static const char* const names[] = {"open",  "lock",     "inspect", "room",   "reserve", "read",
                                        "write", "truncate", "flush",   "remove", "close"};
    return names[static_cast<int>(step)];
}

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

std::string Describe(const TSystemFault& fault) {
    if (fault.Short)
        return "one byte moved";
    return "error " + std::to_string(fault.Code) + (fault.GoesOn ? " (gone on from)" : "");
}

TFileFaults::TFileFaults(std::vector<TFileFault> faults) : TFileFaults(DescribedFaults(std::move(faults))) {}

std::optional<TSystemFault> TFileFaults::Next(const TFileCall& call) {
    const std::size_t index = FCalls.size();
    FCalls.push_back(call);
    return FDecide ? FDecide(index, call) : std::nullopt;
}
