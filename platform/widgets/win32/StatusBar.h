#pragma once

#include "platform/widgets/StatusBar.h"
#include "platform/widgets/win32/Controls.h"

/// The status bar on Win32: the common controls' status bar in simple mode, with a size grip.
class TStatusBarPeer : public TControlPeer {
public:
    explicit TStatusBarPeer(HWND parent);
    ~TStatusBarPeer() override;

    /// Makes text the one text.
    void SetText(const String& text);

    HWND Handle() const override { return FHandle; }

private:
    HWND FHandle;
};
