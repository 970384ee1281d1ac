#include "platform/widgets/qt/StatusBar.h"

#include "platform/widgets/qt/AnsiQt.h"

#include <QApplication>
#include <QLabel>

TStatusBarPeer::TStatusBarPeer(QWidget* parent) : QStatusBar(parent), FLabel(new QLabel(this)) {
    // A label of its own, not showMessage(): Qt clears a temporary message whenever the pointer passes a menu item.
    FLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setMinimumWidth(1);
    addWidget(FLabel, 1);
    setSizeGripEnabled(true);
    // The system's status-bar font, not the form's.
    setFont(QApplication::font());
}

void TStatusBarPeer::SetText(const QString& text) {
    // QLabel itself leaves an unchanged text unpainted.
    FLabel->setText(text);
}

TStatusBar::TStatusBar(TComponent* owner) : TControl(owner), FPeer(new TStatusBarPeer(ParentWidgetFor(owner))) {}

TStatusBar::~TStatusBar() { delete FPeer; }

void TStatusBar::SetSimpleText(const String& text) {
    FSimpleText = text;
    FPeer->SetText(AnsiToQString(text));
}

TControlPeer& TStatusBar::ControlPeer() const { return *FPeer; }
