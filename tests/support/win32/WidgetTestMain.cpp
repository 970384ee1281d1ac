// The main of the Windows tests that need widgets: the application object over the system's own controls, on the
// display that Wine draws on. wmain, as the program's entry is.
#include "platform/widgets/Application.h"

#include <gtest/gtest.h>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    TApplication application;
    application.SetTitle("Plomrik");
    return RUN_ALL_TESTS();
}
