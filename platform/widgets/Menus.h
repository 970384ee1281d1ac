#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Component.h"
#include "platform/widgets/ImplPtr.h"

#include <functional>
#include <vector>

/// An event handler; Sender is the component whose event it is.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// A menu item: a command, or a drop-down once it holds items.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    /// The text on the menu, without access-key marks: its first letter reaches the item.
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption);
    /// Makes item the last one of this item's drop-down.
    void Add(TMenuItem* item);
    /// Runs OnClick as the menu does: an error that escapes it goes to the error box; a drop-down runs nothing.
    void Click();

    /// What a click on the item runs.
    TNotifyEvent OnClick;
    /// The items of the drop-down; none for a command.
    const std::vector<TMenuItem*>& Items() const { return FItems; }

    /// The back end's state of the item, complete only inside the back end.
    struct TImpl;
    TImpl& Impl() const { return *FImpl; }

private:
    /// Makes the back end's side of the item.
    static TImpl* CreateImpl(TMenuItem& item);

    String FCaption;
    std::vector<TMenuItem*> FItems;
    TImplPtr<TImpl> FImpl;
};

/// The menu bar of a form: Alt with a caption's first letter reaches an item, a drop-down at its first item.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    /// Makes item the rightmost one on the bar.
    void Add(TMenuItem* item);
    /// The items on the bar, from left to right.
    const std::vector<TMenuItem*>& Items() const { return FItems; }

    /// The back end's state of the bar, complete only inside the back end.
    struct TImpl;
    TImpl& Impl() const { return *FImpl; }

private:
    /// Makes the back end's side of the bar.
    static TImpl* CreateImpl(TMainMenu& menu);

    std::vector<TMenuItem*> FItems;
    TImplPtr<TImpl> FImpl;
};
