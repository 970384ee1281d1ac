#include "platform/widgets/qt/StatusBar.h"

#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Controls.h"
#include "platform/widgets/qt/Fonts.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QSizeGrip>
#include <QStatusBar>

#include <algorithm>

namespace {

/// The bar's announcer: an unpainted child that a screen reader meets as a notification in the status bar. Orca
/// speaks a notification as it comes to show, and drops a label's change of name by design; Qt 6.4 has no
/// announcement event of its own.
class TStatusNotice : public QWidget {
public:
    explicit TStatusNotice(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        hide();
        static const bool installed = (QAccessible::installFactory(NoticeAccessible), true);
        (void)installed;
    }

    /// Shows text to a screen reader once, after the events now pending: a line replaced before the program
    /// takes its next event (a load's own line that Open copy's line follows) is never announced.
    void Announce(const QString& text) {
        FPending = text;
        if (!FQueued) {
            FQueued = true;
            QMetaObject::invokeMethod(this, &TStatusNotice::Present, Qt::QueuedConnection);
        }
    }

private:
    static QAccessibleInterface* NoticeAccessible(const QString&, QObject* object) {
        if (auto* notice = dynamic_cast<TStatusNotice*>(object))
            return new QAccessibleWidget(notice, QAccessible::Notification);
        return nullptr;
    }

    void Present() {
        FQueued = false;
        if (FPending == FPresented || FPending.isEmpty())
            return;
        FPresented = FPending;
        // Hidden and shown again, so that each line is news: the reader speaks the name as the notice appears.
        hide();
        setAccessibleName(FPresented);
        show();
    }

    QString FPending;
    QString FPresented;
    bool FQueued = false;
};

} // namespace

/// The status bar on Qt: a label of its own over the whole width, drawn sunken, and a size grip at the right.
struct TStatusBar::TImpl : QStatusBar {
    explicit TImpl(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

public:
    QLabel* FLabel;
    TStatusNotice* FNotice;
};

TStatusBar::TImpl::TImpl(QWidget* parent)
    : QStatusBar(nullptr),
      FLabel(new QLabel(this)),
      FNotice(new TStatusNotice(this)) {
    // The system's status-bar font, not the form's. Made in the form, the bar would lay itself out in the form's font
    // as it is made, loading that font for nothing; it goes into the form once it has its own.
    setFont(SystemFont());
    // A label of its own, not showMessage(): Qt clears a temporary message whenever the pointer passes a menu item.
    FLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setMinimumWidth(1);
    // Placed by the bar itself, over its whole height as the system's bar draws its text: Qt's layout of the bar's
    // items keeps 5 px of the height from them, which the text then lost at the design height.
    setSizeGripEnabled(true);
    setParent(parent);
    // Laid out as a window of its own, the bar was given its layout's minimum size; in the form it keeps none, and
    // takes the height the form gives it.
    setMinimumSize(0, 0);
}

void TStatusBar::TImpl::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    const auto* grip = findChild<QSizeGrip*>();
    const int gripWidth = grip && grip->isVisible() ? grip->sizeHint().width() : 0;
    FLabel->setGeometry(0, 0, std::max(1, width() - gripWidth), height());
}

template struct TImplDeleter<TStatusBar::TImpl>;

TStatusBar::TImpl* TStatusBar::CreateImpl(TComponent* owner) { return new TImpl(ParentWidgetFor(owner)); }

void TStatusBar::SetSimpleText(const String& text) {
    FSimpleText = text;
    const QString shown = AnsiToQString(text);
    // QLabel itself leaves an unchanged text unpainted.
    FImpl->FLabel->setText(shown);
    FImpl->FNotice->Announce(shown);
}

void* TStatusBar::Handle() const { return static_cast<QWidget*>(FImpl.get()); }

QLabel* LabelOf(const TStatusBar& bar) { return bar.Impl().FLabel; }

int StatusBarHeight(const TStatusBar& bar) { return bar.Impl().FLabel->sizeHint().height(); }

QWidget* NoticeOf(const TStatusBar& bar) { return bar.Impl().FNotice; }
