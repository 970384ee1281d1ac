#include "platform/widgets/qt/StatusBar.h"

#include "platform/widgets/StatusBar.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Controls.h"
#include "platform/widgets/qt/Fonts.h"

#include <QLabel>
#include <QStatusBar>

/// The status bar on Qt: a label of its own over the whole width, drawn sunken, and a size grip at the right.
struct TStatusBar::TImpl : QStatusBar {
    explicit TImpl(QWidget* parent);

    QLabel* FLabel;
};

TStatusBar::TImpl::TImpl(QWidget* parent) : QStatusBar(nullptr), FLabel(new QLabel(this)) {
    // The system's status-bar font, not the form's. Made in the form, the bar would lay itself out in the form's font
    // as it is made, loading that font for nothing; it goes into the form once it has its own.
    setFont(SystemFont());
    // A label of its own, not showMessage(): Qt clears a temporary message whenever the pointer passes a menu item.
    FLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setMinimumWidth(1);
    addWidget(FLabel, 1);
    setSizeGripEnabled(true);
    setParent(parent);
    // Laid out as a window of its own, the bar was given its layout's minimum size; in the form it keeps none, and
    // takes the height the form gives it.
    setMinimumSize(0, 0);
}

void TStatusBar::TImplDeleter::operator()(TImpl* impl) const { delete impl; }

TStatusBar::TStatusBar(TComponent* owner) : TControl(owner), FImpl(new TImpl(ParentWidgetFor(owner))) {}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimpleText(const String& text) {
    FSimpleText = text;
    // QLabel itself leaves an unchanged text unpainted.
    FImpl->FLabel->setText(AnsiToQString(text));
}

void* TStatusBar::Handle() const { return static_cast<QWidget*>(FImpl.get()); }

QLabel* LabelOf(const TStatusBar& bar) { return bar.Impl().FLabel; }
