#pragma once

#include "platform/widgets/win32/Windows.h"

struct IAccPropServices;

/// The system's annotation of controls for screen readers, with COM brought up on the thread when it was not;
/// null where the system has none. ownCom tells whether the caller is to take COM down again.
IAccPropServices* AccessibleProperties(bool& ownCom);
/// Makes the control a polite live region, whose changes a screen reader announces without interrupting.
void MakeLiveRegion(IAccPropServices* services, HWND control);
/// Gives the control the accessible name that a screen reader speaks for it.
void SetAccessibleName(IAccPropServices* services, HWND control, const wchar_t* name);
/// Takes the control's annotations off, lets go of the services and takes COM down when it was the caller's.
void ReleaseAccessibleProperties(IAccPropServices*& services, HWND control, bool ownCom);
