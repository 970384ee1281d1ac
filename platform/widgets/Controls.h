#pragma once

#include "platform/widgets/Component.h"
#include "platform/widgets/Graphics.h"

/// The back end's side of a control: its window on the system's toolkit.
class TControlPeer;

/// A control: a window inside a form, or one of its own when created without a form as owner.
class TControl : public TComponent {
public:
    using TComponent::TComponent;

    /// Gives the control the keyboard focus.
    void SetFocus();
    /// Whether the control has the keyboard focus.
    bool Focused() const;
    /// Where the control lies in its form's client area, in pixels of the screen.
    TRect BoundsRect() const;

    /// The back end's side of the control.
    virtual TControlPeer& ControlPeer() const = 0;
};
