#include "app/Run.h"

#include "app/MemoryReserve.h"
#include "document/HostsLocation.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/SignalWatcher.h"
#include "ui/Main.h"

#include <exception>

void RunWithHeapForHostsFile(char** argv) {
    // Starting anew links the toolkit's libraries a second time, about 20 ms, which only a hosts file of tens of MB
    // wins back on its load. A file that cannot be opened now is the load's to report: the program goes on as it is.
    std::size_t size = 0;
    try {
        size = TTextFile(GetHostsFileName()).Size();
    } catch (...) {
        return;
    }
    if (size >= HugePageHostsSize)
        RunWithHugePageHeap(argv);
}

void CreateMainForm(TApplication& application) { application.CreateForm(MainForm); }

int RunProgram(void (*createForms)(TApplication&)) {
    TApplication application;
    TSignalWatcher signalWatcher;
    TEmergencyReserve reserve(application);
    try {
        Application->Initialize();
        Application->SetTitle("Plomrik");
        createForms(*Application);
        Application->Run();
    } catch (...) {
        // The last line: whatever escaped is shown, an error of any other kind with an empty text.
        Application->ShowException(TApplication::AsException(std::current_exception()));
    }
    return 0;
}
