#pragma once

#include "platform/widgets/win32/Windows.h"

class TComponent;
class TControl;

/// The window that shows a control.
HWND WindowOf(const TControl& control);
/// The window that a control of this owner goes into: a form's window, or a host window of its own for the
/// control alone.
HWND ParentWindowFor(TComponent* owner);
/// Makes the control fill its host window when it has one of its own (no form as owner).
void FillHostWindow(HWND control);
/// Registers the window classes of the back end once.
void RegisterWindowClasses();
/// The class name of the forms' windows.
extern const wchar_t* const FormClassName;
