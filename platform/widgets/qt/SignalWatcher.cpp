#include "platform/widgets/SignalWatcher.h"

#include "platform/Signals.h"
#include "platform/widgets/ImplPtrDefinition.h"

#include <QObject>
#include <QSocketNotifier>

#include <unistd.h>

/// The signal watcher on Qt: the descriptor of the pending signals, heard through the message loop.
struct TSignalWatcher::TImpl {
    TImpl();
    ~TImpl();

    int FDescriptor;
    QSocketNotifier* FNotifier = nullptr;
};

TSignalWatcher::TImpl::TImpl() : FDescriptor(TerminationSignalDescriptor()) {
    if (FDescriptor < 0)
        return;
    FNotifier = new QSocketNotifier(FDescriptor, QSocketNotifier::Read);
    const int descriptor = FDescriptor;
    QObject::connect(FNotifier, &QSocketNotifier::activated, FNotifier,
                     [descriptor] { EndByPendingSignal(descriptor); });
}

TSignalWatcher::TImpl::~TImpl() {
    delete FNotifier;
    if (FDescriptor >= 0)
        close(FDescriptor);
}

template struct TImplDeleter<TSignalWatcher::TImpl>;

TSignalWatcher::TImpl* TSignalWatcher::CreateImpl() { return new TImpl; }
