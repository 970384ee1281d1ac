#include "platform/widgets/SignalWatcher.h"

/// A Windows program gets no termination signals between events: a session's end comes as messages.
struct TSignalWatcher::TImpl {};

void TSignalWatcher::TImplDeleter::operator()(TImpl* impl) const { delete impl; }

TSignalWatcher::TSignalWatcher() : FImpl(new TImpl) {}

TSignalWatcher::~TSignalWatcher() = default;
