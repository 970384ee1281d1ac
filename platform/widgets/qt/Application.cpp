#include "platform/widgets/Application.h"

#include "platform/widgets/Form.h"
#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/qt/AnsiQt.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <memory>
#include <optional>
#include <thread>

namespace {

/// Qt does not let exceptions cross its event loop: whatever escapes an event is caught here.
class TQtApplication : public QApplication {
public:
    TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (Application)
                Application->HandleException(std::current_exception());
            return false;
        }
    }
};

/// Ends the run when the main form closes, also while other top-level windows are open.
class TMainFormCloseWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && event->isAccepted())
            QCoreApplication::quit();
        return QObject::eventFilter(watched, event);
    }
};

/// The threads that Qt's raster painting may fill large areas with, as Qt gave them, while the first frame is drawn
/// with one: the first fill of many spans, the editor's scroll bars, started all of them in the middle of that frame.
int PaintThreads = 0;

/// Has Qt's pool of threads, which the raster engine hands the parts of a large fill or image conversion to before
/// it waits for every part, make count threads now and keep them for the whole run. A thread that the pool cannot
/// make leaves its part undone and the painter waiting for ever, which is how memory that ran out froze the window;
/// made while there is room and never let go, the threads are there when there is none, and painting makes none.
void KeepPaintThreads(int count) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    // An idle thread would otherwise end after half a minute, to be made anew by the next fill.
    pool.setExpiryTimeout(-1);
    pool.setMaxThreadCount(count);
    // Each task holds its thread until all of them are handed out, so that the pool makes a thread for each one
    // rather than giving the next to a thread that is done. The painter's parts are queued behind them meanwhile.
    auto handedOut = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i)
        pool.start([handedOut] { handedOut->acquire(); });
    handedOut->release(count);
}

/// Gives the windows their icon, and the painting its threads, once the main form's first frame is drawn: looking
/// the icon up in the icon theme, loading the SVG plugins and drawing it at each size would otherwise come before
/// that frame.
class TIconAfterFirstFrame : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                if (PaintThreads > 1)
                    KeepPaintThreads(PaintThreads);
                // The icon theme's, as the desktop entry names it, and where the theme lacks it the program's own.
                QApplication::setWindowIcon(
                    QIcon::fromTheme(QStringLiteral(PLOMRIK_ID), QIcon(QStringLiteral(":/plomrik/plomrik.svg"))));
            });
            deleteLater();
        }
        return false;
    }
};

/// An icon of the style that is made only once it is drawn or measured. A menu bar gives its extension button one
/// when it is made, shown only where the bar is too narrow for its items; made at once, it loaded the SVG icon
/// engine and every image plugin before the first frame.
class TDeferredIconEngine : public QIconEngine {
public:
    TDeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : FStyle(style), FWhich(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    // The style's standard icons are never empty: asking does not make it.
    bool isNull() override { return FIcon && FIcon->isNull(); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    const QIcon& Icon() {
        if (!FIcon)
            FIcon = FStyle ? FStyle->standardIcon(FWhich) : QIcon();
        return *FIcon;
    }

    QPointer<QStyle> FStyle;
    QStyle::StandardPixmap FWhich;
    std::optional<QIcon> FIcon;
};

/// The platform's style, which gives the menu bar's extension button its icon only once the button is drawn.
class TDeferredIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new TDeferredIconEngine(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

int ArgumentCount = 1;
char ProgramName[] = "plomrik";
char* Arguments[] = {ProgramName, nullptr};

/// Qt's own texts (the dialogs' labels, buttons and tool tips) in Russian, as the program's are, whatever the locale.
/// Without the translation file Qt's English texts stay, and the program runs all the same.
void LoadQtTranslations(QCoreApplication& qt, const QString& folder) {
    auto* translator = new QTranslator(&qt);
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (translator->load(QStringLiteral("qtbase_ru"), from))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

/// Connects to the session bus on a thread of its own, on the platforms whose accessibility goes over it. There
/// Qt's bridge to the screen readers connects as the first widget is made, and the main thread waits the while: where
/// no bus runs, a fork of dbus-launch and its end, several ms of the first frame. Begun as the application is made,
/// the connection is made while the window is built, and the bridge finds it made or waits only for the rest.
std::jthread ConnectSessionBusBeside() {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return {};
    return std::jthread([] { QDBusConnection::sessionBus(); });
}

} // namespace

/// The application on Qt: the QApplication that the program runs on.
struct TApplication::TImpl {
    explicit TImpl(const QString& translations);
    ~TImpl();

    std::unique_ptr<QApplication> FQt;
    /// Joined as the application goes, before Qt's own end.
    std::jthread FSessionBus;
};

TApplication::TImpl::TImpl(const QString& translations) {
    FQt = std::make_unique<TQtApplication>(ArgumentCount, Arguments);
    FSessionBus = ConnectSessionBusBeside();
    LoadQtTranslations(*FQt, translations);
    PaintThreads = QThreadPool::globalInstance()->maxThreadCount();
    KeepPaintThreads(1);
    // The style that Qt chose for the platform, as it is, under one that defers an icon.
    QApplication::setStyle(new TDeferredIconStyle(QApplication::style()));
    // The desktop entry's name, so that a dock matches the window to the entry: on Wayland it is the window's
    // application id.
    QGuiApplication::setDesktopFileName(QStringLiteral(PLOMRIK_ID));
    // The main form decides when the run ends, not the last window that closes.
    FQt->setQuitOnLastWindowClosed(false);
    // Emitted by the loop itself before it waits, outside any event, where a nested loop may run.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, FQt.get(), [] {
        if (Application && Application->OnIdle)
            Application->OnIdle();
    });
}

TApplication::TImpl::~TImpl() {
    // Boxes shown without an owner and still open go with the program.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_DeleteOnClose))
            windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

TApplication::TImpl* TApplication::CreateImpl(TApplication&, const String& translations) {
    return new TImpl(AnsiToQString(translations));
}

template struct TImplDeleter<TApplication::TImpl>;

void TApplication::WatchMainForm(TForm& form) {
    auto* window = static_cast<QWidget*>(form.Handle());
    window->installEventFilter(new TMainFormCloseWatcher(window));
    window->installEventFilter(new TIconAfterFirstFrame(window));
}

void TApplication::Run() {
    if (!FMainForm)
        return;
    // A launch here brings no show state: ShowCommand stays normal.
    FMainForm->Show();
    QApplication::exec();
}

void TApplication::ShowException(const Exception& error) {
    QMessageBox box(QMessageBox::Critical, AnsiToQString(FTitle), AnsiToQString(ErrorBoxText(error.Message())),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
