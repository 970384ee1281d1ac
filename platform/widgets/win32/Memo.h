#pragma once

#include "platform/widgets/win32/Windows.h"

/// The editor's lime on black, as its parent answers WM_CTLCOLOREDIT.
LRESULT EditColors(HDC context);

class TMemo;

/// Gives the editor its 8-point font at the dots per inch of the monitor that its window moved to.
void SetMemoDpi(TMemo& memo, int dpi);
