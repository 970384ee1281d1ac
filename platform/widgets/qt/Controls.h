#pragma once

class QWidget;
class TComponent;

/// The Qt side of a control: the widget that shows it.
class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    /// The widget of the control.
    virtual QWidget& Widget() = 0;
};

/// The widget that a control of this owner goes into: a form's client area, or none for a window of its own.
QWidget* ParentWidgetFor(TComponent* owner);
