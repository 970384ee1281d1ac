#include "app/Run.h"
#include "platform/Signals.h"

int main() {
    // Before the toolkit starts a thread of its own, as each thread takes the signal mask of the one that starts it.
    SetUpProcessSignals();
    return RunProgram();
}
