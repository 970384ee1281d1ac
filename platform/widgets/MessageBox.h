#pragma once

#include "platform/AnsiString.h"

/// Shows a message box with no owner, one OK button and no icon, and returns at once; the program's windows stay
/// usable meanwhile.
void ShowMessageBox(const String& caption, const String& text);
