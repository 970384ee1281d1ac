#include "platform/widgets/qt/Form.h"

#include "platform/TimeSettings.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Controls.h"
#include "platform/widgets/qt/Fonts.h"
#include "platform/widgets/qt/Menus.h"
#include "platform/widgets/qt/StatusBar.h"

#include <QApplication>
#include <QHash>
#include <QMainWindow>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <utility>

namespace {

/// A colour as Qt gives it; the system's colours are those of Qt's palette.
QColor QtColor(TColor color) {
    if (!IsSystemColor(color))
        return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
    switch (color) {
    case clBtnFace:
        return QApplication::palette().color(QPalette::Button);
    case clWindow:
        return QApplication::palette().color(QPalette::Base);
    case clWindowText:
    default:
        return QApplication::palette().color(QPalette::WindowText);
    }
}

/// The family a face name is drawn in: the name where that family is installed, else the application's own
/// family as found. Found once a run for each name: matching a family that is not installed costs several sorts of the
/// font list for every font made from it, and asking whether it is installed first costs none.
QString InstalledFamily(const QString& name) {
    static QHash<QString, QString> found;
    auto known = found.constFind(name);
    if (known != found.constEnd())
        return *known;
    const QString family = IsInstalledFamily(name) ? name : SystemFont().family();
    found.insert(name, family);
    return family;
}

} // namespace

/// The form on Qt: a main window whose central widget is the client area that holds the controls.
struct TForm::TImpl : QMainWindow {
    explicit TImpl(TForm& form);

    /// Sizes the window to the form's client size below the menu bar.
    void ApplyClientSize();
    /// Lays the form's controls out in the client area as it is now.
    void Arrange();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

public:
    /// Lays the controls out again whenever the client area changes size.
    class TClientArea : public QWidget {
    public:
        explicit TClientArea(TImpl& form) : QWidget(&form), FForm(form) {}

    protected:
        void resizeEvent(QResizeEvent*) override { FForm.Arrange(); }

    private:
        TImpl& FForm;
    };

    /// The client geometry that centres the window's outer frame, of the given margins, on the primary screen.
    QRect CentredGeometry(const QMargins& frame) const;
    /// The window manager's frame around the window, none until it is known.
    QMargins FrameMargins() const;
    /// Puts the window where its outer frame, as far as it is known, is centred on the primary screen.
    void Centre();
    /// Looks, once the events now pending have been handled, whether the window must be centred again.
    void CheckCentringSoon();
    /// Centres the window again if its frame, its size or the window system's placement of it has changed since,
    /// or ends the centring once the window has been moved or resized away from where the form put it.
    void KeepCentred();

    TForm& FForm;
    QWidget* FClient;
    bool FShown = false;
    /// From the first showing until the user (or the window manager) moves or resizes the window away from the
    /// centre, the form keeps it centred as the window manager tells its frame.
    bool FCentring = false;
    bool FCheckQueued = false;
    /// Where the form last put the window (its client geometry), with the frame margins that place was reckoned by.
    QRect FPlacement;
    QMargins FPlacementFrame;
    /// Whether the window system has told the window at that place.
    bool FPlacementConfirmed = false;
    int FPlacements = 0;
    /// The client geometry the window system last told, and whether it has told one since the last look.
    QRect FReported;
    bool FReportedNews = false;
};

TForm::TImpl::TImpl(TForm& form) : FForm(form), FClient(new TClientArea(*this)) { setCentralWidget(FClient); }

TForm::TImpl* TForm::CreateImpl(TForm& form) { return new TImpl(form); }

template struct TImplDeleter<TForm::TImpl>;

QWidget* ClientAreaOf(const TForm& form) { return form.Impl().FClient; }

QMainWindow& WindowOf(const TForm& form) { return form.Impl(); }

void* TForm::Handle() const { return static_cast<QWidget*>(FImpl.get()); }

void TForm::SetCaption(const String& caption) {
    FCaption = caption;
    FImpl->setWindowTitle(AnsiToQString(caption));
}

void TForm::SetColor(TColor color) {
    QPalette palette = FImpl->palette();
    palette.setColor(QPalette::Window, QtColor(color));
    FImpl->setPalette(palette);
    FImpl->setAutoFillBackground(true);
}

void TForm::SetFont(const TFont& font) {
    QFont qtFont(InstalledFamily(AnsiToQString(font.Name)));
    qtFont.setPixelSize(Scaled(font.Height));
    FImpl->setFont(qtFont);
    QPalette palette = FImpl->palette();
    palette.setColor(QPalette::WindowText, QtColor(font.Color));
    FImpl->setPalette(palette);
}

void TForm::SetMenu(TMainMenu* menu) {
    AttachMenu(*menu, *FImpl);
    FImpl->ApplyClientSize();
}

void TForm::Arrange() { FImpl->Arrange(); }

void TForm::ApplyClientSize() { FImpl->ApplyClientSize(); }

int TForm::Scaled(int designPixels) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return static_cast<int>(std::lround(designPixels * dpi / 96.0));
}

TRect TForm::ClientRect() const { return Bounds(0, 0, FImpl->FClient->width(), FImpl->FClient->height()); }

void TForm::SetSize(int width, int height) { FImpl->resize(width, height); }

int TForm::Width() const { return FImpl->width(); }

int TForm::Height() const { return FImpl->height(); }

void TForm::Show() { FImpl->show(); }

void TForm::Close() { FImpl->close(); }

void TForm::TImpl::ApplyClientSize() {
    if (FForm.DesignClientWidth() <= 0 || FForm.DesignClientHeight() <= 0)
        return;
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(FForm.Scaled(FForm.DesignClientWidth()), FForm.Scaled(FForm.DesignClientHeight()) + menuHeight);
}

void TForm::TImpl::Arrange() {
    // A bar along the bottom is as high as its font needs.
    const std::vector<TRect> placed = FForm.PlacedBounds(FClient->width(), FClient->height(), [](TControl& control) {
        auto* bar = dynamic_cast<TStatusBar*>(&control);
        return bar ? StatusBarHeight(*bar) : 0;
    });
    for (std::size_t i = 0; i < placed.size(); ++i)
        WidgetOf(*FForm.Placements()[i].Control)
            .setGeometry(placed[i].Left, placed[i].Top, placed[i].Width(), placed[i].Height());
}
QRect TForm::TImpl::CentredGeometry(const QMargins& frame) const {
    QRect centred = geometry();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize outer = size().grownBy(frame);
        const TRect frameBounds = TForm::CentredBounds(Bounds(area.left(), area.top(), area.width(), area.height()),
                                                       outer.width(), outer.height());
        centred.moveTopLeft(QPoint(frameBounds.Left + frame.left(), frameBounds.Top + frame.top()));
    }
    return centred;
}

QMargins TForm::TImpl::FrameMargins() const {
    // Qt tells no event when the frame's extents change: they are read afresh here, once told. Where the window
    // manager has not told them yet, Qt reckons them from a frame window it may not have sized yet.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return QMargins();
    return frame;
}

void TForm::TImpl::Centre() {
    const QMargins frame = FrameMargins();
    const QRect centred = CentredGeometry(frame);
    ++FPlacements;
    FPlacement = centred;
    FPlacementFrame = frame;
    FPlacementConfirmed = FReported == centred;
    // Placed by its client geometry, not by move(): move() reckons the frame by the widget's own copy of the
    // margins, which Qt refreshes only on the window's next move, so a frame told since would count as none.
    if (geometry() != centred)
        setGeometry(centred);
}

void TForm::TImpl::CheckCentringSoon() {
    if (!FCentring || FCheckQueued)
        return;
    FCheckQueued = true;
    // After the event at hand: the widget takes the window system's news of its geometry only once it is handled.
    QMetaObject::invokeMethod(this, &TForm::TImpl::KeepCentred, Qt::QueuedConnection);
}

void TForm::TImpl::KeepCentred() {
    // A window manager that keeps the window elsewhere has its way after this many tries.
    constexpr int MaxPlacements = 16;
    FCheckQueued = false;
    if (!FCentring || !windowHandle())
        return;
    const QMargins frame = FrameMargins();
    const bool news = std::exchange(FReportedNews, false);
    if (FReported == FPlacement) {
        FPlacementConfirmed = true;
    } else if (news && FPlacementConfirmed && frame == FPlacementFrame) {
        // Told elsewhere, by the same frame, after it stood where the form put it: the user (or the window
        // manager) moved or resized it, and from now on the window stays where they put it.
        FCentring = false;
        return;
    }
    // The frame told in steps, the window's own size settling, or the window manager's placement coming after
    // the form's: each calls for centring again.
    if (frame == FPlacementFrame && size() == FPlacement.size() && (FPlacementConfirmed || !news))
        return;
    if (FPlacements >= MaxPlacements) {
        FCentring = false;
        return;
    }
    Centre();
}

void TForm::TImpl::showEvent(QShowEvent* event) {
    if (!FShown && FForm.Position() == poScreenCenter && windowHandle()) {
        // Before the window is mapped, its frame is unknown: the window manager tells its extents
        // (_NET_FRAME_EXTENTS on X) once it has framed the window, and it may place the window after the form did.
        FCentring = true;
        FReported = geometry();
        windowHandle()->installEventFilter(this);
        Centre();
    }
    FShown = true;
    QMainWindow::showEvent(event);
}

bool TForm::TImpl::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        CheckCentringSoon();
        break;
    case QEvent::WindowStateChange:
        // Maximised, minimised or full screen: the window manager's placement, not the form's.
        if (windowState() != Qt::WindowNoState)
            FCentring = false;
        break;
    default:
        break;
    }
    return handled;
}

bool TForm::TImpl::eventFilter(QObject* watched, QEvent* event) {
    // The window's own events carry the geometry the window system tells, even where the widget's is the same.
    if (FCentring && watched == windowHandle() && event->spontaneous()) {
        if (event->type() == QEvent::Move) {
            FReported.moveTopLeft(static_cast<QMoveEvent*>(event)->pos());
            FReportedNews = true;
            CheckCentringSoon();
        } else if (event->type() == QEvent::Resize) {
            FReported.setSize(static_cast<QResizeEvent*>(event)->size());
            FReportedNews = true;
            CheckCentringSoon();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm::TImpl::changeEvent(QEvent* event) {
    // The time format follows the regional settings as they are when the system announces a change.
    if (event->type() == QEvent::LocaleChange)
        ReadRegionalSettings();
    QMainWindow::changeEvent(event);
}
