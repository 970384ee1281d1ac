#pragma once

#include "platform/widgets/SignalWatcher.h"

#include <QObject>

class QSocketNotifier;

/// The signal watcher on Qt: the descriptor of the pending signals, heard through the message loop.
class TSignalWatcherPeer : public QObject {
    Q_OBJECT

public:
    TSignalWatcherPeer();
    ~TSignalWatcherPeer() override;

private:
    int FDescriptor;
    QSocketNotifier* FNotifier = nullptr;
};
