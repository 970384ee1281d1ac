#pragma once

#include "platform/AnsiString.h"

class QMessageBox;

/// Shows a message box with no owner, one OK button and no icon; the program's windows stay usable meanwhile.
QMessageBox* ShowMessageBox(const String& caption, const String& text);
