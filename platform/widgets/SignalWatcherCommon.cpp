#include "platform/widgets/SignalWatcher.h"

TSignalWatcher::TSignalWatcher() : FImpl(CreateImpl()) {}

TSignalWatcher::~TSignalWatcher() = default;
