#include "platform/win32/FileCalls.h"

namespace {

bool ProcessIsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) && elevation.TokenIsElevated;
    CloseHandle(token);
    return elevated;
}

} // namespace

TFileCalls SystemFileCalls() {
    TFileCalls calls;
#define PLOMRIK_FILE_CALL_SYSTEM(Name, Signature, System, ...) calls.Name = System;
    PLOMRIK_FILE_CALLS(PLOMRIK_FILE_CALL_SYSTEM, PLOMRIK_FILE_CALL_SYSTEM)
#undef PLOMRIK_FILE_CALL_SYSTEM
    return calls;
}

TFileCalls& FileCalls() {
    static TFileCalls calls = SystemFileCalls();
    return calls;
}
