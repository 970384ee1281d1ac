#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Faults of the file services described the same way on every system ("the first write fails", "the flush
// fails"), so that one table of outcomes runs on each; each system's list of file calls maps them onto its own calls.

/// The steps of a load or a save as the file tests name them; every system call of the file services is one of them.
enum class TFileStep { Open, Lock, Inspect, Space, Reserve, Read, Write, Truncate, Flush, Remove, Close };

/// One call that the file services made: its step and the system's own call, its row in that system's list.
struct TFileCall {
    TFileStep Step;
    int System;
    bool operator==(const TFileCall&) const = default;
};

/// The system call's name, for test messages.
std::string CallName(const TFileCall& call);
/// Whether the call is a read or a write, which a short transfer lets move one byte.
bool MovesBytes(const TFileCall& call);

/// A fault as the system gives it to one call, and what the file services make of it.
struct TSystemFault {
    /// The system's error number (errno, or the code of GetLastError); 0 for a short transfer.
    int Code = 0;
    /// A read or a write that moves one byte only.
    bool Short = false;
    /// A read that finds the end and moves nothing, as on a file system whose reads end before the size it
    /// reports; the code that the operation reports is then 0, its own.
    bool EndsEarly = false;
    /// The file services go on as though the call had worked: they make it again, or do without it.
    bool GoesOn = false;
    /// Another copy holds the file: a file that the save made is left to it, empty.
    bool LeavesMadeFile = false;
    /// The code that a failing operation reports, where the file services give one of their own.
    std::optional<int> Reports;
    /// The code that a failing operation reports.
    int Reported() const { return Reports.value_or(Code); }
};

/// A fault that fails the call with the code; goesOn when the file services go on from it.
TSystemFault FailureOf(int code, bool goesOn = false);
/// A read or a write that moves one byte only, which the file services go on from.
TSystemFault ShortTransfer();
/// A read that moves nothing, as though the file ended there.
TSystemFault EarlyEnd();

/// The fault's description, for test messages.
std::string Describe(const TSystemFault& fault);

/// The faults that the call really meets on this system.
std::vector<TSystemFault> FaultsOf(const TFileCall& call);
/// The fault of a call that fails for a reason that the file services do not handle (EIO, ERROR_GEN_FAILURE).
TSystemFault EverydayFault(const TFileCall& call);
/// The system's code for a file system that cannot do what the call asks (EOPNOTSUPP, ERROR_NOT_SUPPORTED).
int UnsupportedCode();

/// What a fault of the description does to the calls that it names.
enum class TFaultEffect {
    /// The call fails with the system's everyday error.
    Fails,
    /// A read or a write moves one byte only.
    Short,
    /// The file system cannot do what the call asks.
    Unsupported,
    /// A read finds the end before the file's size.
    EndsEarly,
};

/// Names calls of one step: the Nth (1 for the first) or, with Onward, that one and every later one.
struct TFileFault {
    TFileStep Step;
    std::size_t Nth = 1;
    bool Onward = false;
    TFaultEffect Effect = TFaultEffect::Fails;
};

/// Sends every call of the file services through a schedule that numbers them in the order they come and may
/// fault any of them; the calls as they were come back when it goes.
class TFileFaults {
public:
    using TDecide = std::function<std::optional<TSystemFault>(std::size_t index, const TFileCall& call)>;

    /// decide gives the fault of the call with that index among all calls, or none to let it through; it may be
    /// empty.
    explicit TFileFaults(TDecide decide);
    /// Faults the calls that the faults name, counting the calls of each step.
    explicit TFileFaults(std::vector<TFileFault> faults);
    ~TFileFaults();
    TFileFaults(const TFileFaults&) = delete;
    TFileFaults& operator=(const TFileFaults&) = delete;

    /// The calls made so far, in order.
    const std::vector<TFileCall>& Calls() const { return FCalls; }

private:
    struct TRestore;

    /// Numbers a call as it comes: the fault that it is to meet, or none.
    std::optional<TSystemFault> Next(const TFileCall& call);

    TDecide FDecide;
    std::vector<TFileCall> FCalls;
    std::unique_ptr<TRestore> FRestore;
};

/// The decision that faults the calls that the faults name, counting the calls of each step as they come.
TFileFaults::TDecide DescribedFaults(std::vector<TFileFault> faults);
