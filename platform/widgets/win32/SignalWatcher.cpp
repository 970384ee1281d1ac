#include "platform/widgets/SignalWatcher.h"

/// A Windows program gets no termination signals between events: a session's end comes as messages.
class TSignalWatcherPeer {};

TSignalWatcher::TSignalWatcher() : FPeer(std::make_unique<TSignalWatcherPeer>()) {}

TSignalWatcher::~TSignalWatcher() = default;
