#include "platform/widgets/SignalWatcher.h"

#include "platform/widgets/ImplPtrDefinition.h"

/// A Windows program gets no termination signals between events: a session's end comes as messages.
struct TSignalWatcher::TImpl {};

template struct TImplDeleter<TSignalWatcher::TImpl>;

TSignalWatcher::TImpl* TSignalWatcher::CreateImpl() { return new TImpl; }
