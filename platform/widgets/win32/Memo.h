#pragma once

#include "platform/widgets/win32/Windows.h"

/// The editor's lime on black, as its parent answers WM_CTLCOLOREDIT.
LRESULT EditColors(HDC context);
