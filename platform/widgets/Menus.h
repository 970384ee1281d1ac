#pragma once

#include "platform/AnsiString.h"

#include <QMenu>
#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QMainWindow;

using TObject = QObject;
/// An event handler; Sender is the component whose event it is.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// A drop-down where the first letter of an item's caption reaches the item, as on the bar with Alt.
class TPopupMenu : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// A menu item: a command, or a drop-down once it holds items.
class TMenuItem : public QObject {
    Q_OBJECT

public:
    explicit TMenuItem(QObject* owner);
    ~TMenuItem() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption);
    /// Makes item the last one of this item's drop-down.
    void Add(TMenuItem* item);
    /// Runs OnClick as the menu does: an error that escapes it goes to the error box.
    void Click();

    TNotifyEvent OnClick;
    QAction* Action() const { return FAction; }
    /// The drop-down, or null for a command.
    TPopupMenu* SubMenu() const { return FSubMenu; }
    const std::vector<TMenuItem*>& Items() const { return FItems; }

private:
    String FCaption;
    QAction* FAction;
    TPopupMenu* FSubMenu = nullptr;
    std::vector<TMenuItem*> FItems;
};

/// The menu bar of a form.
class TMainMenu : public QObject {
    Q_OBJECT

public:
    explicit TMainMenu(QObject* owner);

    /// Makes item the rightmost one on the bar.
    void Add(TMenuItem* item);
    const std::vector<TMenuItem*>& Items() const { return FItems; }
    /// Puts the items on the bar; Alt with a caption's first letter then reaches one, a drop-down at its first item.
    void AttachTo(QMainWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<TMenuItem*> FItems;
    QMainWindow* FWindow = nullptr;
};
