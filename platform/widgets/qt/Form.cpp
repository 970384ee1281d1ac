#include "platform/widgets/qt/Form.h"

#include "platform/TimeSettings.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Controls.h"
#include "platform/widgets/qt/Menus.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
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
    const QString family = QFontDatabase::hasFamily(name) ? name : QFontInfo(QApplication::font()).family();
    found.insert(name, family);
    return family;
}

} // namespace

/// Lays the controls out again whenever the client area changes size.
class TFormPeer::TClientArea : public QWidget {
public:
    TClientArea(TFormPeer& form) : QWidget(&form), FForm(form) {}

protected:
    void resizeEvent(QResizeEvent*) override { FForm.Arrange(); }

private:
    TFormPeer& FForm;
};

TFormPeer::TFormPeer(TForm& form) : FForm(form), FClient(new TClientArea(*this)) { setCentralWidget(FClient); }

TForm::TForm(TComponent* owner) : TComponent(owner), FPeer(new TFormPeer(*this)) {}

TForm::~TForm() {
    // The controls' widgets are children of the window: they go first, through their components.
    DestroyComponents();
    delete FPeer;
}

void TForm::SetCaption(const String& caption) {
    FCaption = caption;
    FPeer->setWindowTitle(AnsiToQString(caption));
}

void TForm::SetClientSize(int width, int height) {
    FClientWidth = width;
    FClientHeight = height;
    FPeer->ApplyClientSize();
}

void TForm::SetColor(TColor color) {
    QPalette palette = FPeer->palette();
    palette.setColor(QPalette::Window, QtColor(color));
    FPeer->setPalette(palette);
    FPeer->setAutoFillBackground(true);
}

void TForm::SetFont(const TFont& font) {
    QFont qtFont(InstalledFamily(AnsiToQString(font.Name)));
    qtFont.setPixelSize(Scaled(font.Height));
    FPeer->setFont(qtFont);
    QPalette palette = FPeer->palette();
    palette.setColor(QPalette::WindowText, QtColor(font.Color));
    FPeer->setPalette(palette);
}

void TForm::SetMenu(TMainMenu* menu) {
    menu->Peer().AttachTo(FPeer);
    FPeer->ApplyClientSize();
}

void TForm::Arrange() { FPeer->Arrange(); }

int TForm::Scaled(int designPixels) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return static_cast<int>(std::lround(designPixels * dpi / 96.0));
}

TRect TForm::ClientRect() const { return Bounds(0, 0, FPeer->ClientArea()->width(), FPeer->ClientArea()->height()); }

void TForm::SetSize(int width, int height) { FPeer->resize(width, height); }

int TForm::Width() const { return FPeer->width(); }

int TForm::Height() const { return FPeer->height(); }

void TForm::Show() { FPeer->show(); }

void TForm::Close() { FPeer->close(); }

void TFormPeer::ApplyClientSize() {
    if (FForm.DesignClientWidth() <= 0 || FForm.DesignClientHeight() <= 0)
        return;
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(FForm.Scaled(FForm.DesignClientWidth()), FForm.Scaled(FForm.DesignClientHeight()) + menuHeight);
}

void TFormPeer::Arrange() {
    const int width = FClient->width();
    const int height = FClient->height();
    const int designWidth = FForm.Scaled(FForm.DesignClientWidth());
    const int designHeight = FForm.Scaled(FForm.DesignClientHeight());
    for (const TForm::TPlacement& placement : FForm.Placements()) {
        const QRect bounds(FForm.Scaled(placement.Bounds.Left), FForm.Scaled(placement.Bounds.Top),
                           FForm.Scaled(placement.Bounds.Width()), FForm.Scaled(placement.Bounds.Height()));
        QWidget& control = placement.Control->ControlPeer().Widget();
        if (placement.Bottom) {
            control.setGeometry(0, height - bounds.height(), width, bounds.height());
            continue;
        }
        // The distances to the right and bottom edges are those of the design.
        const int rightGap = designWidth - (bounds.left() + bounds.width());
        const int bottomGap = designHeight - (bounds.top() + bounds.height());
        QRect geometry = bounds;
        if ((placement.Anchors & akRight) && (placement.Anchors & akLeft))
            geometry.setWidth(std::max(0, width - bounds.left() - rightGap));
        else if (placement.Anchors & akRight)
            geometry.moveLeft(width - rightGap - bounds.width());
        if ((placement.Anchors & akBottom) && (placement.Anchors & akTop))
            geometry.setHeight(std::max(0, height - bounds.top() - bottomGap));
        else if (placement.Anchors & akBottom)
            geometry.moveTop(height - bottomGap - bounds.height());
        control.setGeometry(geometry);
    }
}

QRect TFormPeer::CentredGeometry(const QMargins& frame) const {
    QRect centred = geometry();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize outer = size().grownBy(frame);
        // Never at negative coordinates: a window larger than the screen keeps its frame's top left corner on it.
        const QPoint frameTopLeft(std::max(area.left(), area.left() + (area.width() - outer.width()) / 2),
                                  std::max(area.top(), area.top() + (area.height() - outer.height()) / 2));
        centred.moveTopLeft(frameTopLeft + QPoint(frame.left(), frame.top()));
    }
    return centred;
}

QMargins TFormPeer::FrameMargins() const {
    // Qt tells no event when the frame's extents change: they are read afresh here, once told. Where the window
    // manager has not told them yet, Qt reckons them from a frame window it may not have sized yet.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return QMargins();
    return frame;
}

void TFormPeer::Centre() {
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

void TFormPeer::CheckCentringSoon() {
    if (!FCentring || FCheckQueued)
        return;
    FCheckQueued = true;
    // After the event at hand: the widget takes the window system's news of its geometry only once it is handled.
    QMetaObject::invokeMethod(this, &TFormPeer::KeepCentred, Qt::QueuedConnection);
}

void TFormPeer::KeepCentred() {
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

void TFormPeer::showEvent(QShowEvent* event) {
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

bool TFormPeer::event(QEvent* event) {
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

bool TFormPeer::eventFilter(QObject* watched, QEvent* event) {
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

void TFormPeer::changeEvent(QEvent* event) {
    // The time format follows the regional settings as they are when the system announces a change.
    if (event->type() == QEvent::LocaleChange)
        ReadRegionalSettings();
    QMainWindow::changeEvent(event);
}
