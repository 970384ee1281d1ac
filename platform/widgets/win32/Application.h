#pragma once

#include "platform/widgets/win32/Windows.h"

/// The message number that the system broadcasts when the taskbar is made anew, or 0 while no application runs.
UINT TaskbarCreatedMessage();
