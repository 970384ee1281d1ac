#pragma once

class TStatusBar;

/// The height that the system's status-bar font needs, taking that font anew when the system changed it.
int StatusBarHeight(TStatusBar& bar);
