#include "bench/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <unistd.h>

namespace {

int PaintedPipe = -1;

/// Waits until the X server has handled every request sent so far, the image of the painted frame among them.
void RoundTripToServer() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    xcb_flush(connection);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

class TFirstPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FSeen && watched->isWidgetType()) {
            FSeen = true;
            // The rest of the window paints and is flushed in the same pass; the timer runs after it.
            QTimer::singleShot(0, [] {
                RoundTripToServer();
                const char done = 1;
                (void)!write(PaintedPipe, &done, 1);
                _exit(0);
            });
        }
        return false;
    }

private:
    bool FSeen = false;
};

void WatchFirstPaint() { QCoreApplication::instance()->installEventFilter(new TFirstPaintWatch); }

} // namespace

void ReportFirstFrame(int pipe) {
    PaintedPipe = pipe;
    qAddPreRoutine(WatchFirstPaint);
}
