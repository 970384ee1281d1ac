#include "platform/widgets/MessageBox.h"

#include "platform/widgets/win32/Windows.h"

void ShowMessageBox(const String& caption, const String& text) {
    // Without an owner no window is disabled: the main window stays usable while the box is up, through the box's
    // own message loop, which returns when the box is closed.
    MessageBoxW(nullptr, WideText(text).c_str(), WideText(caption).c_str(), MB_OK);
}
