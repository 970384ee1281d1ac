#include "platform/widgets/qt/Menus.h"

#include "platform/widgets/qt/AnsiQt.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleOptionMenuItem>

namespace {

QChar FirstLetter(const QString& caption) { return caption.isEmpty() ? QChar() : caption.front().toUpper(); }

/// The letter that a key press stands for, also where the platform gives no text while Alt is held.
QChar PressedLetter(const QKeyEvent& event) {
    if (!event.text().isEmpty())
        return event.text().front().toUpper();
    const int key = event.key();
    return key > 0 && key < 0x10000 ? QChar(static_cast<char16_t>(key)).toUpper() : QChar();
}

} // namespace

void TPopupMenu::keyPressEvent(QKeyEvent* event) {
    // Without access keys in the captions, a letter goes to the items that begin with it, as the system's menus do.
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::AltModifier);
    const QChar letter = PressedLetter(*event);
    if (modifiers == Qt::NoModifier && letter.isLetterOrNumber()) {
        QList<QAction*> matches;
        for (QAction* action : actions())
            if (action->isVisible() && action->isEnabled() && FirstLetter(action->text()) == letter)
                matches.append(action);
        if (matches.size() == 1) {
            setActiveAction(matches.front());
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QMenu::keyPressEvent(&enter);
            return;
        }
        if (matches.size() > 1) {
            // Several items share the letter: move to the next one without running it.
            const auto current = matches.indexOf(activeAction());
            setActiveAction(matches[(current + 1) % matches.size()]);
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

void TMenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenuBar::initStyleOption(option, action);
    // The bar holds the focus only in keyboard mode; its current item is then drawn as an open one is.
    if (hasFocus() && (option->state & QStyle::State_Selected))
        option->state |= QStyle::State_Sunken;
}

TMenuItemPeer::TMenuItemPeer(TMenuItem& item) : FItem(item), FAction(new QAction(this)) {
    connect(FAction, &QAction::triggered, this, [this] { FItem.Click(); });
}

TMenuItemPeer::~TMenuItemPeer() {
    // A drop-down is a window of its own, not a child: it goes with its item.
    delete FAction;
    delete FSubMenu;
}

void TMenuItemPeer::SetCaption(const QString& caption) {
    FAction->setText(caption);
    if (FSubMenu)
        FSubMenu->setTitle(FAction->text());
}

void TMenuItemPeer::Add(TMenuItemPeer& item) {
    if (!FSubMenu) {
        FSubMenu = new TPopupMenu(FAction->text());
        FAction->setMenu(FSubMenu);
    }
    FSubMenu->addAction(item.Action());
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FPeer(new TMenuItemPeer(*this)) {}

TMenuItem::~TMenuItem() { delete FPeer; }

void TMenuItem::SetCaption(const String& caption) {
    FCaption = caption;
    FPeer->SetCaption(AnsiToQString(caption));
}

void TMenuItem::Add(TMenuItem* item) {
    FItems.push_back(item);
    FPeer->Add(item->Peer());
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), FPeer(new TMainMenuPeer(*this)) {}

TMainMenu::~TMainMenu() { delete FPeer; }

void TMainMenuPeer::AttachTo(QMainWindow* window) {
    FWindow = window;
    auto* bar = new TMenuBar(window);
    window->setMenuBar(bar);
    bar->setFont(QApplication::font());
    for (TMenuItem* item : FMenu.Items())
        bar->addAction(item->Peer().Action());
    qApp->installEventFilter(this);
}

bool TMainMenuPeer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !FWindow || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (widget->window() != FWindow || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    const QChar letter = PressedLetter(*key);
    if (!letter.isLetterOrNumber())
        return false;
    for (TMenuItem* item : FMenu.Items()) {
        TMenuItemPeer& peer = item->Peer();
        if (FirstLetter(peer.Action()->text()) != letter)
            continue;
        if (peer.SubMenu()) {
            FWindow->menuBar()->setActiveAction(peer.Action());
            // Reached by keyboard, a drop-down opens with its first item highlighted, so that Enter runs it.
            if (!peer.SubMenu()->actions().isEmpty())
                peer.SubMenu()->setActiveAction(peer.SubMenu()->actions().front());
        } else
            item->Click();
        return true;
    }
    return false;
}
