#include "app/Run.h"

#include "app/MemoryReserve.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/SignalWatcher.h"
#include "ui/Main.h"

#include <exception>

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
