#include "platform/widgets/SignalWatcher.h"

#include "platform/Signals.h"

#include <QSocketNotifier>

#include <unistd.h>

TSignalWatcher::TSignalWatcher(QObject* owner) : QObject(owner), FDescriptor(TerminationSignalDescriptor()) {
    if (FDescriptor < 0)
        return;
    FNotifier = new QSocketNotifier(FDescriptor, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { EndByPendingSignal(FDescriptor); });
}

TSignalWatcher::~TSignalWatcher() {
    delete FNotifier;
    if (FDescriptor >= 0)
        close(FDescriptor);
}
