#pragma once

#include <memory>

class TSignalWatcherPeer;

/// Ends the program when SIGTERM, SIGINT or SIGHUP arrives, as their default action would, but only between two
/// events of the message loop: a save runs to its end inside one event, so no such signal can cut it short.
/// It hears them only where they were blocked at the start (SetUpProcessSignals); elsewhere they act as always.
class TSignalWatcher {
public:
    TSignalWatcher();
    ~TSignalWatcher();
    TSignalWatcher(const TSignalWatcher&) = delete;
    TSignalWatcher& operator=(const TSignalWatcher&) = delete;

private:
    std::unique_ptr<TSignalWatcherPeer> FPeer;
};
