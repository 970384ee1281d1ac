#pragma once

#include "platform/widgets/win32/Windows.h"

class TForm;

/// The form's top-level window.
HWND WindowOf(const TForm& form);
/// The window procedure of the forms' class.
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Centres the window on its first showing when the form asks for it.
void PlaceForFirstShowing(TForm& form);
/// Makes the control the one that has the focus when the form's window is active.
void SetFocusControl(TForm& form, HWND control);
