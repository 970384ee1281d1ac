#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/ImplPtr.h"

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

    void* Handle() const override;

    /// The back end's state of the bar, complete only inside the back end.
    struct TImpl;
    TImpl& Impl() const { return *FImpl; }

private:
    /// Makes the back end's bar, in owner's client area when owner is a form.
    static TImpl* CreateImpl(TComponent* owner);

    String FSimpleText;
    TImplPtr<TImpl> FImpl;
};
