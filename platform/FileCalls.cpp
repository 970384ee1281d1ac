#include "platform/FileCalls.h"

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
