#pragma once

class TStatusBar;

/// The height that the system's status-bar font needs, taking that font anew when the system changed it.
int StatusBarHeight(TStatusBar& bar);
/// Takes the system's status-bar font at the dots per inch of the monitor that the bar's window moved to.
void SetStatusBarDpi(TStatusBar& bar, int dpi);
