#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Controls.h"

/// The back end's status bar window.
class TStatusBarPeer;

/// A status bar in single-text mode: one sunken text over the whole width and a size grip at the right, in the
/// system's status-bar font.
class TStatusBar : public TControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    /// The one text, as last set.
    const String& SimpleText() const { return FSimpleText; }
    /// Makes text the one text; the bar redraws only when it changes.
    void SetSimpleText(const String& text);

    /// The back end's status bar window.
    TStatusBarPeer& Peer() const { return *FPeer; }
    TControlPeer& ControlPeer() const override;

private:
    String FSimpleText;
    TStatusBarPeer* FPeer;
};
