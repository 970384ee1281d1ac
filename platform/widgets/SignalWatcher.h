#pragma once

#include "platform/widgets/ImplPtr.h"

/// Ends the program when a signal that ends it arrives (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1 and every other but
/// SIGKILL and SIGSTOP), as its default action would, but only between two events of the message loop: a save runs
/// to its end inside one event, so no such signal can cut it short.
/// It hears them only where they were blocked at the start (SetUpProcessSignals); elsewhere they act as always.
class TSignalWatcher {
public:
    TSignalWatcher();
    ~TSignalWatcher();
    TSignalWatcher(const TSignalWatcher&) = delete;
    TSignalWatcher& operator=(const TSignalWatcher&) = delete;

    /// The back end's state of the watcher, complete only inside the back end.
    struct TImpl;

private:
    /// Makes the back end's watch.
    static TImpl* CreateImpl();

    TImplPtr<TImpl> FImpl;
};
