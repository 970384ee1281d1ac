#pragma once

#include "platform/AnsiString.h"

/// Shows a message box with no owner, one OK button and no icon; the program's windows stay usable while it is up.
/// On Windows the call returns when the box is closed, its own loop running the program's other windows meanwhile;
/// on Qt it returns at once.
void ShowMessageBox(const String& caption, const String& text);
