// The main of the Windows test programs. It is wmain, so that the run-time library takes its wide copy of the
// environment at start, as the program's does.
#include <gtest/gtest.h>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    // A crash ends the test program with its code instead of waiting on an error box or a debugger.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
