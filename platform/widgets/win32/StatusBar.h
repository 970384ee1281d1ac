#pragma once

#include "platform/widgets/StatusBar.h"
#include "platform/widgets/win32/Controls.h"

struct IAccPropServices;

/// The status bar on Win32: the common controls' status bar in simple mode, with a size grip, in the system's
/// status-bar font, and a live region whose every new text a screen reader announces.
class TStatusBarPeer : public TControlPeer {
public:
    explicit TStatusBarPeer(HWND parent);
    ~TStatusBarPeer() override;

    /// Makes text the one text, and tells the screen readers that it changed.
    void SetText(const String& text);

    HWND Handle() const override { return FHandle; }
    /// The height that the system's status-bar font needs, taking that font anew when the system changed it.
    int MinimumHeight() override;

private:
    HWND FHandle;
    HFONT FFont = nullptr;
    LOGFONTW FLogFont{};
    int FFontHeight = 0;
    IAccPropServices* FAccessibility = nullptr;
    bool FOwnCom = false;
};
