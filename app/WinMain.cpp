#include "app/Run.h"

// The entry of the Windows program, a GUI one (-mwindows): wmain, linked with -municode, so that the run-time
// library takes its copy of the environment in UTF-16, which the program reads through its own code page. The
// command line is not read; the back end takes the launch's show state from the system.
int wmain() { return RunProgram(); }
