#pragma once

#include "platform/widgets/Menus.h"
#include "platform/widgets/win32/Windows.h"

/// A menu item on Win32: a command number for WM_COMMAND, and the drop-down built from its items.
class TMenuItemPeer {
public:
    explicit TMenuItemPeer(TMenuItem& item);
    ~TMenuItemPeer();

    /// The command number of the item.
    UINT Command() const { return FCommand; }
    /// The item.
    TMenuItem& Item() const { return FItem; }
    /// The item of a command number, or null.
    static TMenuItem* ItemOfCommand(UINT command);
    /// The item whose drop-down the menu is, or null.
    static TMenuItem* ItemOfDropDown(HMENU menu);

private:
    TMenuItem& FItem;
    UINT FCommand;
};

/// The menu bar on Win32: a menu of the window built from the items, captions without access-key marks. Alt with a
/// caption's first letter is answered on WM_MENUCHAR, on the bar and in its drop-downs alike.
class TMainMenuPeer {
public:
    explicit TMainMenuPeer(TMainMenu& menu) : FMenu(menu) {}
    ~TMainMenuPeer();

    /// Puts the items on the window's menu bar, anew when they were there already.
    void AttachTo(HWND window);
    /// Builds the bar again after a caption or an item changed.
    void Rebuild();
    /// The answer to WM_MENUCHAR: the item of menu whose caption begins with the letter, or else with the letter
    /// that the standard Russian layout puts on the same key.
    static LRESULT MenuChar(wchar_t letter, HMENU menu);
    /// The window the bar is on, or none.
    HWND Window() const { return FWindow; }

private:
    TMainMenu& FMenu;
    HWND FWindow = nullptr;
    HMENU FBar = nullptr;
};

/// The menu bars on windows, so that an item's change reaches the bar it is on.
void RebuildMenuBars();
