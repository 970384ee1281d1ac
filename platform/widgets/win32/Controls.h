#pragma once

#include "platform/widgets/win32/Windows.h"

class TComponent;

/// The Win32 side of a control: the window that shows it.
class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    /// The window of the control.
    virtual HWND Handle() const = 0;
    /// The least height that the control's content needs, or 0 where its design height always does.
    virtual int MinimumHeight() { return 0; }
};

/// The window that a control of this owner goes into: a form's window, or a host window of its own for the
/// control alone.
HWND ParentWindowFor(TComponent* owner);
/// Makes the control fill its host window when it has one of its own (no form as owner).
void FillHostWindow(HWND control);
/// Registers the window classes of the back end once.
void RegisterWindowClasses();
/// The class name of the forms' windows.
extern const wchar_t* const FormClassName;
