#pragma once

#include "platform/widgets/Menus.h"

#include <QMenu>
#include <QMenuBar>
#include <QObject>

class QAction;
class QMainWindow;

/// A drop-down where the first letter of an item's caption reaches the item, as on the bar with Alt.
class TPopupMenu : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// A menu bar that highlights the item that keyboard mode is on, as the system's menus do: Qt's styles draw a bar's
/// item highlighted only while its drop-down is open, so Alt alone, then Right, moved an invisible cursor.
class TMenuBar : public QMenuBar {
    Q_OBJECT

public:
    using QMenuBar::QMenuBar;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

/// A menu item on Qt: an action, and the drop-down it opens once the item holds items.
class TMenuItemPeer : public QObject {
    Q_OBJECT

public:
    explicit TMenuItemPeer(TMenuItem& item);
    ~TMenuItemPeer() override;

    void SetCaption(const QString& caption);
    /// Makes item the last one of the drop-down, which it makes when there is none yet.
    void Add(TMenuItemPeer& item);
    QAction* Action() const { return FAction; }
    /// The drop-down, or null for a command.
    TPopupMenu* SubMenu() const { return FSubMenu; }
    /// The item.
    TMenuItem& Item() const { return FItem; }

private:
    TMenuItem& FItem;
    QAction* FAction;
    TPopupMenu* FSubMenu = nullptr;
};

/// The menu bar on Qt: the items on a window's menu bar, and Alt with a caption's first letter heard over it.
class TMainMenuPeer : public QObject {
    Q_OBJECT

public:
    explicit TMainMenuPeer(TMainMenu& menu) : FMenu(menu) {}

    /// Puts the items on the bar; Alt with a caption's first letter then reaches one, a drop-down at its first item.
    void AttachTo(QMainWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainMenu& FMenu;
    QMainWindow* FWindow = nullptr;
};
