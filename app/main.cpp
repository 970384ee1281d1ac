#include "app/Run.h"
#include "platform/Signals.h"

int main() {
    // Before Qt starts a thread of its own, as each thread takes the signal mask of the one that starts it.
    SetUpProcessSignals();
    return RunProgram();
}
