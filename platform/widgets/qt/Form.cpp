#include "platform/widgets/Form.h"

#include "platform/TimeSettings.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/Menus.h"

#include <QApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

/// Lays the controls out again whenever the client area changes size.
class TForm::TClientArea : public QWidget {
public:
    TClientArea(TForm& form) : QWidget(&form), FForm(form) {}

protected:
    void resizeEvent(QResizeEvent*) override { FForm.Arrange(); }

private:
    TForm& FForm;
};

TForm::TForm(QWidget* owner) : QMainWindow(owner), FClient(new TClientArea(*this)) { setCentralWidget(FClient); }

void TForm::SetCaption(const String& caption) { setWindowTitle(AnsiToQString(caption)); }

void TForm::SetClientSize(int width, int height) {
    FClientSize = QSize(width, height);
    ApplyClientSize();
}

void TForm::SetColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
    setAutoFillBackground(true);
}

void TForm::SetFont(const QString& family, int pixelHeight, const QColor& color) {
    QFont font(family);
    font.setPixelSize(Scaled(pixelHeight));
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

void TForm::SetMenu(TMainMenu* menu) {
    menu->AttachTo(this);
    ApplyClientSize();
}

void TForm::Place(QWidget* control, const QRect& bounds, int anchors) {
    FPlacements.push_back({control, bounds, anchors, false});
    Arrange();
}

void TForm::AlignBottom(QWidget* control, int height) {
    FPlacements.push_back({control, QRect(0, FClientSize.height() - height, FClientSize.width(), height), 0, true});
    Arrange();
}

int TForm::Scaled(int designPixels) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return static_cast<int>(std::lround(designPixels * dpi / 96.0));
}

void TForm::ApplyClientSize() {
    if (FClientSize.isEmpty())
        return;
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(Scaled(FClientSize.width()), Scaled(FClientSize.height()) + menuHeight);
}

void TForm::Arrange() {
    const int width = FClient->width();
    const int height = FClient->height();
    const int designWidth = Scaled(FClientSize.width());
    const int designHeight = Scaled(FClientSize.height());
    for (const TPlacement& placement : FPlacements) {
        const QRect bounds(Scaled(placement.Bounds.left()), Scaled(placement.Bounds.top()),
                           Scaled(placement.Bounds.width()), Scaled(placement.Bounds.height()));
        if (placement.Bottom) {
            placement.Control->setGeometry(0, height - bounds.height(), width, bounds.height());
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
        placement.Control->setGeometry(geometry);
    }
}

void TForm::showEvent(QShowEvent* event) {
    if (!FShown && FPosition == poScreenCenter) {
        // Centred by its outer size on the primary screen, never at negative coordinates.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            const QSize outer = frameGeometry().size();
            move(std::max(area.left(), area.left() + (area.width() - outer.width()) / 2),
                 std::max(area.top(), area.top() + (area.height() - outer.height()) / 2));
        }
    }
    FShown = true;
    QMainWindow::showEvent(event);
}

void TForm::changeEvent(QEvent* event) {
    // The time format follows the regional settings as they are when the system announces a change.
    if (event->type() == QEvent::LocaleChange)
        ReadRegionalSettings();
    QMainWindow::changeEvent(event);
}
