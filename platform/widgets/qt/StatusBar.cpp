#include "platform/widgets/StatusBar.h"

#include "platform/widgets/qt/AnsiQt.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent), FLabel(new QLabel(this)) {
    // A label of its own, not showMessage(): Qt clears a temporary message whenever the pointer passes a menu item.
    FLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setMinimumWidth(1);
    addWidget(FLabel, 1);
    setSizeGripEnabled(true);
}

void TStatusBar::SetSimpleText(const String& text) {
    // QLabel itself leaves an unchanged text unpainted.
    FSimpleText = text;
    FLabel->setText(AnsiToQString(text));
}
