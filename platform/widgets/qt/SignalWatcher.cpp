#include "platform/widgets/qt/SignalWatcher.h"

#include "platform/Signals.h"

#include <QSocketNotifier>

#include <unistd.h>

TSignalWatcherPeer::TSignalWatcherPeer() : FDescriptor(TerminationSignalDescriptor()) {
    if (FDescriptor < 0)
        return;
    FNotifier = new QSocketNotifier(FDescriptor, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { EndByPendingSignal(FDescriptor); });
}

TSignalWatcherPeer::~TSignalWatcherPeer() {
    delete FNotifier;
    if (FDescriptor >= 0)
        close(FDescriptor);
}

TSignalWatcher::TSignalWatcher() : FPeer(std::make_unique<TSignalWatcherPeer>()) {}

TSignalWatcher::~TSignalWatcher() = default;
