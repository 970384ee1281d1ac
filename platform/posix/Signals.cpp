#include "platform/Signals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include <sys/signalfd.h>
#include <unistd.h>

namespace {

/// Every signal whose default action ends the process. SIGKILL and SIGSTOP cannot be held, and SIGXFSZ is ignored
/// instead; the C library keeps its own signals (those of thread cancelling) out of a full set. A fault of the
/// program's own (SIGSEGV, SIGBUS, SIGFPE, SIGILL) is delivered by the system whether it is held or not: only the
/// same signal sent by another process waits.
sigset_t TerminationSignals() {
    sigset_t signals;
    sigfillset(&signals);
    for (const int goesOn : {SIGKILL, SIGSTOP, SIGXFSZ, SIGCHLD, SIGCONT, SIGURG, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU})
        sigdelset(&signals, goesOn);
    return signals;
}

} // namespace

void SetUpProcessSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    const sigset_t signals = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int TerminationSignalDescriptor() {
    const sigset_t signals = TerminationSignals();
    return signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
}

void EndByPendingSignal(int descriptor) {
    signalfd_siginfo info{};
    ssize_t got;
    do
        got = read(descriptor, &info, sizeof info);
    while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof info))
        return;
    const int signal = static_cast<int>(info.ssi_signo);
    // Back to the default action and unblocked in this thread, the signal ends the whole process as it would have.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}
