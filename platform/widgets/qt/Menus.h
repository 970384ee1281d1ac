#pragma once

class QAction;
class QMainWindow;
class QMenu;
class TMainMenu;
class TMenuItem;

/// The action that stands for the item on its bar or drop-down.
QAction* ActionOf(const TMenuItem& item);
/// The drop-down of the item, or null for a command.
QMenu* DropDownOf(const TMenuItem& item);
/// Puts the menu's items on the window's menu bar; Alt with a caption's first letter then reaches one, a drop-down
/// at its first item.
void AttachMenu(TMainMenu& menu, QMainWindow& window);
