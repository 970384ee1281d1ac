#pragma once

// A neutral driver of the widgets for tests: what a user does (press a key, choose a menu item, answer a box) and
// what a user sees, so that the same tables of cases run on each back end.

#include "platform/AnsiString.h"
#include "platform/widgets/Graphics.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TControl;
class TForm;
class TMemo;
class TMenuItem;
class TStatusBar;

/// The keys that tests press, named as on the keyboard; letters and digits are their upper-case characters.
enum TKey : int {
    kBackspace = 0x100,
    kTab,
    kReturn,
    kKeypadEnter,
    kEscape,
    kPageUp,
    kPageDown,
    kEnd,
    kHome,
    kLeft,
    kUp,
    kRight,
    kDown,
    kInsert,
    kDelete,
    kPlus,
    kMinus,
    kKeypadPlus,
    kBracketLeft,
    kBracketRight,
};

/// The key of an upper-case letter or a digit.
constexpr TKey Key(char upperCaseLetterOrDigit) { return static_cast<TKey>(upperCaseLetterOrDigit); }

/// The modifier keys held with a key.
enum TShiftState : int { ssNone = 0, ssShift = 1, ssAlt = 2, ssCtrl = 4 };
/// Both sets of modifiers held.
constexpr TShiftState operator|(TShiftState a, TShiftState b) { return static_cast<TShiftState>(int(a) | int(b)); }

/// Shows the form and waits until it is the active window; false when it never became active.
bool ShowAndActivate(TForm& form);
/// Shows a control that has a window of its own at that size, active and with the focus; false when it never
/// became active.
bool ShowAlone(TControl& control, int width, int height);

/// Whether the control is the one that keys go to, as the toolkit itself names the control with the focus.
bool HasTheFocus(TControl& control);

/// Handles the windows' events until condition holds, or for some seconds at most; whether it came to hold.
bool WaitFor(const std::function<bool()>& condition);

/// Presses and releases a key, with modifiers held, in the control that has the focus when it is control.
void PressKey(TControl& control, TKey key, TShiftState shift = ssNone);
/// Types each character of a UTF-8 text as a key of its own that gives that character.
void TypeText(TControl& control, std::string_view utf8);
/// Presses the key of a letter (UTF-8) with modifiers held, as a keyboard of that letter's script gives it.
void PressLetter(TControl& control, std::string_view utf8Letter, TShiftState shift);

/// Puts a text (UTF-8) on the system's clipboard, as another program's copy does.
void PutOnClipboard(std::string_view utf8);

/// Selects the editor's text from anchor to caret, both positions in characters of an ASCII text.
void SelectText(TMemo& memo, long anchor, long caret);

/// Chooses a menu item as a click on it does.
void ChooseMenuItem(TMenuItem& item);
/// Whether any drop-down or pop-up menu is open.
bool MenuOpen();
/// The item whose drop-down is open, or null.
TMenuItem* OpenDropDown(TForm& form);
/// Presses a key in the open drop-down.
void PressKeyInDropDown(TForm& form, TKey key);
/// Types a letter (UTF-8) in the open drop-down.
void TypeInDropDown(TForm& form, std::string_view utf8Letter);

/// The colours that the editor draws its text in and its background in, as the toolkit is told them.
struct TShownColors {
    TColor Text = clBlack;
    TColor Background = clBlack;
};
TShownColors ShownColors(TMemo& memo);

/// The control's client area as it draws itself now, row after row, one 0xRRGGBB value a pixel.
std::vector<std::uint32_t> DrawnPixels(TControl& control);

/// What the status bar shows, in UTF-8.
std::string ShownStatusText(TStatusBar& bar);
/// The caption that the form's window shows, in UTF-8.
std::string ShownCaption(TForm& form);

/// What a message box open without an owner shows.
struct TShownMessageBox {
    std::string Caption;
    std::string Text;
    int Buttons = 0;
    bool HasIcon = false;
    bool HasOwner = false;
    bool DisablesOtherWindows = false;
};
/// The message box shown last and still open, or none.
std::optional<TShownMessageBox> FindMessageBox();
/// Closes every message box still open with its OK button.
void CloseMessageBoxes();
/// Chooses a menu item and closes the message box that its click shows, also a modal one that the click waits for;
/// what that box showed, or none.
std::optional<TShownMessageBox> ChooseMenuItemAndCloseBox(TMenuItem& item);
