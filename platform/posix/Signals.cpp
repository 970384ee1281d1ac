#include "platform/Signals.h"

#include <cerrno>
#include <csignal>

#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t TerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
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
