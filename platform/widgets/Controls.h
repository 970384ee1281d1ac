#pragma once

#include "platform/widgets/Component.h"
#include "platform/widgets/Graphics.h"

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

    /// The control's own window on the system's toolkit, as the back end and its tests cast it: the widget on Qt,
    /// the window's handle on Win32.
    virtual void* Handle() const = 0;
};
