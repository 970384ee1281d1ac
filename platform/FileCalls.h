#pragma once

#include "platform/ScopedOverride.h"

#include <functional>

#ifdef _WIN32
#include "platform/win32/FileCallList.h"
#else
#include "platform/posix/FileCallList.h"
#endif

// Each system call that the file services make is described once, in the list of its system. The call table below
// and the tests' fault support are both made from that list, so a new call is one row there and its use.
//
// PLOMRIK_FILE_CALLS(PLOMRIK_FILE_CALL, PLOMRIK_FILE_QUESTION) gives every row to one of the two macros:
// PLOMRIK_FILE_CALL(Name, Signature, System, Step, Text, Failure, Fails, GoesOn, Held, Reports, Kind):
//   Name       the entry of the table
//   Signature  the entry's function type
//   System     what the system makes of the call
//   Step       the step of a load or a save that the call belongs to (as the file tests name the steps)
//   Text       the call's name in messages
//   Failure    what the call returns when it fails, with the error where the system keeps it (errno, GetLastError)
//   Fails      the errors that it really returns and that fail the operation
//   GoesOn     the errors that it really returns and that the file services go on from: they make the call again
//              or do without what it gives
//   Held       the error that says another copy holds the file, which leaves a file that the save made to it; 0 for
//              none
//   Reports    the error that a failure of the call makes the operation report, where it is not the call's own; 0
//              for none
//   Kind       Plain; Transfer, a read or a write that may move fewer bytes than asked; Release, a call that ends
//              what it is given whatever it reports
// PLOMRIK_FILE_QUESTION(Name, Signature, System): a question to the system that the tests do not fail.

#define PLOMRIK_FILE_CALL_ENTRY(Name, Signature, ...) std::function<Signature> Name;
/// The system calls that the file services make, one entry each, so that a test can make any of them fail.
struct TFileCalls {
    PLOMRIK_FILE_CALLS(PLOMRIK_FILE_CALL_ENTRY, PLOMRIK_FILE_CALL_ENTRY)
};
#undef PLOMRIK_FILE_CALL_ENTRY

/// The calls as the system makes them.
TFileCalls SystemFileCalls();
/// The calls in use by the file services: the system's, unless a test replaced some through a TScopedOverride.
TFileCalls& FileCalls();
