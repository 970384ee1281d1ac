#pragma once

#include "platform/widgets/win32/Windows.h"

class TMainMenu;
class TMenuItem;

/// The command number of the item for WM_COMMAND.
UINT CommandOf(const TMenuItem& item);
/// The item of a command number, or null.
TMenuItem* ItemOfCommand(UINT command);
/// The item whose drop-down the menu is, or null.
TMenuItem* ItemOfDropDown(HMENU menu);
/// Puts the menu's items on the window's menu bar, captions without access-key marks, anew when they were there
/// already.
void AttachMenu(TMainMenu& menu, HWND window);
/// The answer to WM_MENUCHAR: the item of menu whose caption begins with the letter, or else with the letter that
/// the standard Russian layout puts on the same key; on the bar and in its drop-downs alike.
LRESULT MenuChar(wchar_t letter, HMENU menu);
/// Builds the menu bars on windows again, so that an item's change reaches the bar it is on.
void RebuildMenuBars();
